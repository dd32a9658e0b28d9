// clip_play [--loop] [--hold MS] NAME...
// Plays each clip in turn (a name the set lacks plays the fallback ding), holding MS
// milliseconds after each (default: the clip's length), and says how long each request took.
#include "sound/clip_set.h"
#include "sound/qt_clip_player.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

// Turns the command line into an ordered list of clip names, then plays them through one shared
// player, timing each request and running an event loop between them. Options apply to the whole
// run wherever they appear, since parsing finishes before playback starts.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    const QString usage =
        QStringLiteral("Usage: clip_play [--loop] [--hold MS] NAME...\n"
                       "Plays each built-in clip in turn through the program's own player (a name "
                       "the set lacks plays the\nfallback ding), holding MS milliseconds after "
                       "each (default: the clip's length).\nClips: ") +
        sound::ClipSet::names().join(QLatin1Char(' ')) + QLatin1Char('\n');
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        out << usage;
        return 0;
    }
    bool looped = false;
    // Any negative value selects the clip's own length, so an explicit 0 still means no hold.
    int hold = -1;
    QStringList names;
    // A final --hold with no value after it is taken as a clip name; a non-numeric value becomes
    // 0.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--loop"))
            looped = true;
        else if (args[i] == QLatin1String("--hold") && i + 1 < args.size())
            hold = args[++i].toInt();
        else
            names << args[i];
    }
    if (names.isEmpty()) {
        QTextStream(stderr) << usage;
        return 2;
    }

    sound::QtClipPlayer player;
    for (const QString& name : names) {
        QElapsedTimer clock;
        clock.start();
        if (looped)
            player.playLooped(name);
        else
            player.playOnce(name);
        // Read before the load below, so fetching the length is not counted.
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const auto clip = sound::ClipSet::load(name);
        // A 1.5 second clip waits 1600 ms, 100 of them as margin.
        const int wait = hold >= 0 ? hold : int(clip ? clip->seconds() * 1000 + 100 : 0);
        out << sound::ClipSet::resolve(name) << ": request returned in " << ms << " ms\n";
        out.flush();
        // Waiting in an event loop, not a sleep, keeps Qt events on this thread flowing.
        QEventLoop loop;
        QTimer::singleShot(wait, &loop, &QEventLoop::quit);
        loop.exec();
    }
    player.stopAll();
    return 0;
}

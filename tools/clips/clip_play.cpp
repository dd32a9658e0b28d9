// clip_play [--loop] [--hold MS] NAME...
// Plays each clip in turn (a name the set lacks plays the fallback ding), holding MS
// milliseconds after each (default: the clip's length), and says how long each request took.
#include "panel/clip_set.h"
#include "panel/qt_clip_player.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool looped = false;
    int hold = -1;
    QStringList names;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--loop"))
            looped = true;
        else if (args[i] == QLatin1String("--hold") && i + 1 < args.size())
            hold = args[++i].toInt();
        else
            names << args[i];
    }
    QTextStream out(stdout);
    if (names.isEmpty()) {
        out << "usage: clip_play [--loop] [--hold MS] NAME...\nclips: "
            << panel::ClipSet::names().join(QLatin1Char(' ')) << '\n';
        return 2;
    }

    panel::QtClipPlayer player;
    for (const QString& name : names) {
        QElapsedTimer clock;
        clock.start();
        if (looped)
            player.playLooped(name);
        else
            player.playOnce(name);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const auto clip = panel::ClipSet::load(name);
        const int wait = hold >= 0 ? hold : int(clip ? clip->seconds() * 1000 + 100 : 0);
        out << panel::ClipSet::resolve(name) << ": request returned in " << ms << " ms\n";
        out.flush();
        QEventLoop loop;
        QTimer::singleShot(wait, &loop, &QEventLoop::quit);
        loop.exec();
    }
    player.stopAll();
    return 0;
}

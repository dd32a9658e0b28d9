// The cost of a request on the calling (UI) thread: a press on the page starts a loop and a
// release stops it, so both must stay far below a frame. Run it under scripts/with-pulse.sh.
#include "sound/qt_clip_player.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

void playOnceThenStop(benchmark::State& state) {
    sound::QtClipPlayer player;
    player.playOnce(QStringLiteral("S3")); // the first request connects to the sound server
    for (auto _ : state) {
        player.playOnce(QStringLiteral("en_red"));
        player.stopAll();
    }
}
BENCHMARK(playOnceThenStop)->Unit(benchmark::kMicrosecond);

void pressAndRelease(benchmark::State& state) {
    sound::QtClipPlayer player;
    player.playOnce(QStringLiteral("S3"));
    for (auto _ : state) {
        player.playLooped(QStringLiteral("sndfuse"));
        QCoreApplication::processEvents(); // let the output start pulling, as between events
        player.stopAll();
    }
}
BENCHMARK(pressAndRelease)->Unit(benchmark::kMicrosecond);

void firstRequest(benchmark::State& state) {
    // One new player per iteration; the process-wide server connection is made only once, at
    // the very first request (the one before the loop above).
    for (auto _ : state) {
        sound::QtClipPlayer player;
        player.playOnce(QStringLiteral("S1"));
    }
}
BENCHMARK(firstRequest)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The library's own help lists its options only; it prints them and ends the program.
    if (app.arguments().contains(QStringLiteral("--help")))
        std::printf("Usage: scripts/with-pulse.sh bench_sound [--benchmark_filter=REGEX] ...\n"
                    "Times a sound request on the calling thread, by the wall clock and by "
                    "the time on a core (CPU).\n\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

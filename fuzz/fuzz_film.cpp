// The film reader on any bytes, with a page of at most 96 x 80 to go with. Properties: the whole
// frames lie one after the other from the header's end to wholeBytes, each within the bound
// (either way round); a frame past the bound marks the film and ends it; the whole part alone
// reads the same; every frame that decodes gives a state of its size, and one step back between
// frames of one size gives the page before; a film made smaller ends on the same page.
#include "check.h"
#include "film/film.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QSize largest = film::largestFrame(QSize(96, 80));
    const film::Film film = film::Film::parse(bytes, largest);
    if (!film.isValid()) {
        check(film.frameCount() == 0);
        return 0;
    }
    check(film.wholeBytes() <= bytes.size());
    for (int i = 0; i < film.frameCount(); ++i) {
        const film::FrameInfo& f = film.frame(i);
        check(film::frameFits(f.size, largest));
        check(i + 1 == film.frameCount() ? f.end() == film.wholeBytes()
                                         : f.end() == film.frame(i + 1).offset);
    }
    check(!film.tooLarge() || film.wholeBytes() < bytes.size());

    const film::Film whole = film::Film::parse(bytes.left(qsizetype(film.wholeBytes())), largest);
    check(whole.isValid() && whole.frameCount() == film.frameCount() && !whole.tooLarge());

    QImage state, before;
    int decoded = 0;
    for (; decoded < film.frameCount(); ++decoded) {
        before = state.copy();
        if (!film.apply(decoded, state))
            break;
        check(state.size() == film.frame(decoded).size);
        if (decoded > 0 && film.frame(decoded - 1).size == film.frame(decoded).size) {
            QImage back = state.copy();
            check(film.revert(decoded, back) && back == before);
        }
    }
    if (decoded == film.frameCount() && decoded > 1) {
        const QByteArray thinner = film::thin(film, film.wholeBytes() / 2);
        if (!thinner.isEmpty()) {
            const film::Film small = film::Film::parse(thinner, largest);
            check(small.frameCount() >= 2 && small.stateAfter(small.frameCount() - 1) == state);
        }
    }
    return 0;
}

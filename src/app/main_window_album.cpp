// "Мой альбом": the parent's question when the album cannot take a page, the album's branch and
// its small pictures after each change. The album is a library class, the branch the tree's.
#include "app/main_window.h"

#include "app/catalogue_thumbnails.h"
#include "app/catalogue_tree.h"
#include "app/guarded.h"
#include "app/message_box.h"

#include <QTimer>

namespace app {

bool TForm1::letUnkeptPageGo(const QString& reason) {
    // The album's older files stay as they were; the page on the canvas goes only when the
    // parent has it saved elsewhere or lets it go. Keeping it is the answer to Esc.
    enum { SaveAs, LetGo, Keep };
    const QString text = QStringLiteral("Раскраску не удалось сохранить в «Мой альбом»: %1.\n"
                                        "Сохраните её в другом месте или оставьте на экране, "
                                        "иначе она пропадёт.")
                             .arg(reason);
    for (;;) {
        switch (ask(text, QStringLiteral("Мой альбом"),
                    {{QStringLiteral("Button_SaveAs"), QStringLiteral("Сохранить как...")},
                     {QStringLiteral("Button_LetGo"), QStringLiteral("Не сохранять")},
                     {QStringLiteral("Button_Keep"), QStringLiteral("Оставить на экране")}},
                    Keep)) {
        case SaveAs: {
            bool saved = false;
            // A save that fails is told; the question comes back.
            if (guarded([&] { saved = savePageAs(); }) && saved)
                return true;
            break;
        }
        case LetGo:
            return true;
        default:
            return false;
        }
    }
}

void TForm1::syncAlbumBranch() {
    const std::vector<int> shown = m_tree->syncAlbum(m_settings.values().album);
    if (m_formShowDone)
        m_thumbnails->start(shown);
}

void TForm1::startAlbumOptions() {
    m_settings.onChange(&settings::Values::thumbnails, this,
                        [this](bool on) { m_thumbnails->setOn(on); });
    // The colouring lets its film go or starts it itself.
    m_settings.onChange(&settings::Values::album, this, [this](bool) { syncAlbumBranch(); });
    // After the first page is on the screen: the start stays as quick as without pictures.
    if (m_thumbnails->on())
        QTimer::singleShot(0, this, [this] { m_thumbnails->setOn(m_thumbnails->on()); });
}

} // namespace app

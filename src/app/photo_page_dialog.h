#pragma once
// "Раскраска из фото": the page a photo would make, shown before it is kept, with one slider
// from less to more detail.
#include "library/photo_page.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QLayout;
class QPushButton;
class QSlider;

namespace app {

class PhotoPageDialog : public QDialog {
    Q_OBJECT
public:
    explicit PhotoPageDialog(const QImage& photo, QWidget* parent = nullptr);

    // The page for the slider's detail, made anew each time the slider settles.
    const library::PhotoPage::Result& result() const { return m_result; }

    QLabel* Image_Preview;
    QLabel* Label_Message; // shown when the photo gives no outline
    QSlider* Slider_Detail;
    QPushButton* Button_Done;
    QPushButton* Button_Cancel;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLayout* detailRow();
    QLayout* buttonRow();
    void remake();
    void showPreview();

    QImage m_photo; // at the working size already, so each remake is quick
    library::PhotoPage::Result m_result;
    QTimer m_settle;
};

// The dialog shown over parent: the page the parent settled, or none when cancelled.
std::optional<QImage> askPhotoPage(const QImage& photo, QWidget* parent);

} // namespace app

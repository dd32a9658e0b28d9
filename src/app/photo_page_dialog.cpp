/*
 * Turns a photo into a black and white page and lets the user tune its detail before accepting it.
 * A slider change restarts the m_settle timer; when that runs out, remake builds m_result from the
 * reduced photo and the slider's value, then showPreview scales it onto the label. Resizing the
 * dialog repeats only the last of these steps, so the page itself changes with the detail and not
 * with the window.
 */
#include "app/photo_page_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace app {

PhotoPageDialog::PhotoPageDialog(const QImage& photo, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Fm_PhotoPage"));
    setWindowTitle(QStringLiteral("Раскраска из фото"));
    setModal(true);
    m_photo = library::PhotoPage::workingPhoto(photo);

    auto* layout = new QVBoxLayout(this);
    Image_Preview = new QLabel(this);
    Image_Preview->setObjectName(QStringLiteral("Image_Preview"));
    Image_Preview->setAlignment(Qt::AlignCenter);
    Image_Preview->setMinimumSize(320, 240);
    // With its size hint ignored, the label takes whatever room the layout has. Otherwise the hint
    // would follow the pixmap, and each preview would influence the size of the label it was
    // fitted to.
    Image_Preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    Image_Preview->setStyleSheet(QStringLiteral("QLabel { background: #d8d8d8; }"));
    layout->addWidget(Image_Preview, 1);

    Label_Message = new QLabel(
        QStringLiteral("На этой картинке не нашлось контуров: попробуйте больше деталей или "
                       "другую картинку."),
        this);
    Label_Message->setObjectName(QStringLiteral("Label_Message"));
    Label_Message->setWordWrap(true);
    Label_Message->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
    Label_Message->hide();
    layout->addWidget(Label_Message);

    // These two calls create the slider and the buttons, so they come before the connections and
    // before remake, which reads the slider.
    layout->addLayout(detailRow());
    layout->addLayout(buttonRow());
    connect(Button_Done, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // A drag of the slider makes one page when it stops, not one per step.
    m_settle.setSingleShot(true);
    m_settle.setInterval(150);
    connect(&m_settle, &QTimer::timeout, this, [this] { remake(); });
    connect(Slider_Detail, &QSlider::valueChanged, this, [this] { m_settle.start(); });

    resize(720, 600);
    // Called directly so that a result exists before the dialog is shown. The layout has not yet
    // given the label its final size; resizeEvent fits the preview again.
    remake();
}

// "меньше деталей" - the slider - "больше деталей".
QLayout* PhotoPageDialog::detailRow() {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("меньше деталей"), this));
    Slider_Detail = new QSlider(Qt::Horizontal, this);
    Slider_Detail->setObjectName(QStringLiteral("Slider_Detail"));
    Slider_Detail->setRange(library::PhotoPage::LeastDetail, library::PhotoPage::MostDetail);
    Slider_Detail->setValue(library::PhotoPage::DefaultDetail);
    // A click on the groove or a Page key moves one level, not Qt's default of ten.
    Slider_Detail->setPageStep(1);
    Slider_Detail->setTickPosition(QSlider::TicksBelow);
    row->addWidget(Slider_Detail, 1);
    row->addWidget(new QLabel(QStringLiteral("больше деталей"), this));
    return row;
}

QLayout* PhotoPageDialog::buttonRow() {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button_Done = new QPushButton(QStringLiteral("Готово"), this);
    Button_Done->setObjectName(QStringLiteral("Button_Done"));
    Button_Done->setDefault(true);
    Button_Cancel = new QPushButton(QStringLiteral("Отмена"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    buttons->addWidget(Button_Done);
    buttons->addWidget(Button_Cancel);
    return buttons;
}

void PhotoPageDialog::remake() {
    m_settle.stop();
    m_result = library::PhotoPage::make(m_photo, Slider_Detail->value());
    Label_Message->setVisible(m_result.blank);
    // A page without outlines cannot be accepted, by the button or by Enter.
    Button_Done->setEnabled(!m_result.blank);
    showPreview();
}

void PhotoPageDialog::showPreview() {
    if (m_result.page.isNull()) {
        Image_Preview->clear();
        return;
    }
    // Smooth only on the screen: the page itself stays pure black and white.
    const qreal ratio = devicePixelRatioF();
    // Scaled in device pixels: a square page on a 600 by 400 label at ratio 2 becomes 800 by 800,
    // shown as 400 by 400 in the middle.
    QPixmap shown = QPixmap::fromImage(m_result.page.scaled(
        Image_Preview->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    shown.setDevicePixelRatio(ratio);
    Image_Preview->setPixmap(shown);
}

void PhotoPageDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    showPreview();
}

} // namespace app

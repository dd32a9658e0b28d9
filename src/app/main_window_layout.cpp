#include "app/main_window.h"

#include "app/design_scale.h"
#include "app/event_hook.h"
#include "app/guarded.h"
#include "app/paint_box.h"
#include "app/statistics_panel.h"
#include "canvas/effects.h"
#include "canvas/shape_outline.h"
#include "panel/palette.h"
#include "panel/tools.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The window's controls, built from tables; each carries its layout name.
namespace app {

namespace {

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QWidget* panel(QWidget* parent, const char* name, const QString& style = {}) {
    auto* w = named(new QWidget(parent), name);
    if (!style.isEmpty()) {
        w->setAttribute(Qt::WA_StyledBackground, true);
        w->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(QLatin1String(name), style));
    }
    return w;
}

// A large picture button; the caption (if any) sits under the picture.
QToolButton* pictureButton(QWidget* parent, const char* name, const QString& caption,
                           const QString& picture, QSize size) {
    auto* b = named(new QToolButton(parent), name);
    b->setText(caption);
    b->setIcon(QIcon(picture));
    b->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    design::fixedSize(b, size);
    design::iconSize(b, caption.isEmpty() ? size - QSize(10, 10) : QSize(48, 48));
    if (!caption.isEmpty())
        design::fontPixels(b, 12); // so that a smaller button still shows its whole caption
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

struct ButtonSpec {
    const char* name;
    QString caption;
    QString picture;
};

// A column of big picture buttons down a side panel: a tool is a square picture, a captioned
// button a shorter one.
void buttonColumn(QWidget* panel, const std::vector<ButtonSpec>& specs, int margin) {
    auto* column = new QVBoxLayout(panel);
    design::layoutSpacing(panel, {margin, 6, margin, 6}, 8);
    for (const ButtonSpec& b : specs) {
        const QSize size = b.caption.isEmpty() ? QSize(120, 120) : QSize(120, 80);
        column->addWidget(pictureButton(panel, b.name, b.caption, b.picture, size));
    }
    column->addStretch(1);
}

// The buttons of one side's tools, in the order of the window's table.
std::vector<ButtonSpec> toolButtonSpecs(bool right) {
    std::vector<ButtonSpec> specs;
    for (const TForm1::ToolButtonPlace& b : TForm1::toolButtons())
        if (b.right == right)
            specs.push_back({b.control, {}, QLatin1String(panel::toolRow(b.tool)->picture)});
    return specs;
}

// The picture of a shape button is the shape itself, as the tool draws it, only bolder.
QIcon shapeIcon(const QString& shape, int index) {
    static const QColor colours[] = {{239, 71, 111}, {255, 209, 102}, {6, 214, 160},
                                     {17, 138, 178}, {255, 140, 66},  {155, 93, 229},
                                     {247, 130, 190}};
    QPixmap pixmap(160, 160);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(colours[index % 7]);
    // Dragged upwards the triangle stands on its base.
    const bool upwards = shape == core::shape::Triangle;
    painter.drawPath(
        canvas::shapeOutline(shape, {24, upwards ? 136 : 24}, {136, upwards ? 24 : 136}));
    return QIcon(pixmap);
}

// A row of square picture buttons across an option page.
QHBoxLayout* optionRow(QWidget* page) {
    auto* row = new QHBoxLayout(page);
    design::layoutSpacing(page, {6, 4, 6, 4}, 8);
    return row;
}

} // namespace

const std::vector<TForm1::ToolButtonPlace>& TForm1::toolButtons() {
    using namespace core::tool;
    static const std::vector<ToolButtonPlace> table = {
        {"BitBtn6", Shapes, false}, {"But_kist", Brush, false}, {"But_Erase", Eraser, false},
        {"But_Kras", Fill, false},  {"But_Sneg", Stamp, true},  {"But_Bolonchik", Spray, true},
    };
    return table;
}

const std::vector<TForm1::PenSizeButton>& TForm1::penSizeButtons() {
    static const std::vector<PenSizeButton> table = {
        {"BitBtn5", 0}, {"BitBtn7", 1}, {"BitBtn8", 2}, {"BitBtn20", 3}, {"BitBtn21", 4},
    };
    return table;
}

const std::vector<TForm1::ShapeButton>& TForm1::shapeButtons() {
    using namespace core::shape;
    static const std::vector<ShapeButton> table = {
        {"btn2", Circle},   {"btn1", Square},  {"btn4", Triangle},  {"btn3", Line},
        {"btn13", Rhombus}, {"btn7", Polygon}, {"btn8", Trapezium},
    };
    return table;
}

const std::vector<TForm1::EffectButton>& TForm1::effectButtons() {
    static const QRgb white = qRgb(255, 255, 255);
    static const std::vector<EffectButton> table = {
        {"btn9", "Волны",
         [](QImage& p) { canvas::WaveEffect(p, p.width() / 20, p.width() / 20, white, true); }},
        {"btn10", "Мозаика", [](QImage& p) { canvas::MosaicEffect(p, 8, 8); }},
        {"btn11", "Инвертировать", [](QImage& p) { canvas::InvertEffect(p); }},
        {"btn12", "Снег", [](QImage& p) { canvas::SnowEffect(p, 5, 5, white); }},
    };
    return table;
}

const std::vector<TForm1::SwatchPlace>& TForm1::swatchPlaces() {
    static const std::vector<SwatchPlace> table = {
        {"Image1_Color", 0x0000FF, {259, 2}},
        {"Image2_Color", 0x00FFFF, {369, 0}},
        {"Image3_Color", 0x0080FF, {479, 1}},
        {"Image4_Color", 0x008000, {588, 1}},
        {"Image5_Color", 0xFF0000, {697, 0}},
        {"Image6_Color", 0xFFFF00, {807, 2}},
        {"Image8_Color", 0x1A1A1A, {921, 2}},
        {"Image7_Color", 0xFFFFFF, {1033, 4}},
        {"Image10_Color", core::MulticolourMarker, {1153, 1}},
    };
    return table;
}

void TForm1::buildLayout() {
    Panel1 = panel(this, "Panel1", QStringLiteral("background: white; border: 2px inset #c0c0c0;"));
    setCentralWidget(Panel1);
    auto* outer = new QVBoxLayout(Panel1);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(0);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(buildLeftRegion());
    middle->addWidget(buildPageRegion(), 1);
    // The right panel lies over the page region, anchored to the window's right edge: when the
    // catalogue widens it, the page keeps its whole area. Only its button column takes room.
    auto* rightDock = new QWidget(Panel1);
    design::fixedWidth(rightDock, RightPanelWidth);
    middle->addWidget(rightDock);
    buildRightRegion();
    const auto placeRight = [this, rightDock](QEvent*) {
        const QRect dock = rightDock->geometry();
        Panel_Right->setGeometry(dock.right() + 1 - Panel_Right->width(), dock.top(),
                                 Panel_Right->width(), dock.height());
        Panel_Right->raise();
        return false;
    };
    new EventHook(rightDock, {QEvent::Resize, QEvent::Move}, placeRight);
    new EventHook(Panel_Right, {QEvent::Resize}, placeRight);
    outer->addLayout(middle, 1);
    outer->addWidget(buildColourRegion());
}

QWidget* TForm1::buildColourRegion() {
    Panel_Color = panel(Panel1, "Panel_Color");
    design::fixedHeight(Panel_Color, 156);
    auto* layout = new QVBoxLayout(Panel_Color);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = named(new QTabWidget(Panel_Color), "PageControl1");
    PageControl1->setFont(QFont(QStringLiteral("Tahoma")));
    design::fontPixels(PageControl1, 16);
    layout->addWidget(PageControl1);

    TabSheet1 = panel(PageControl1, "TabSheet1");
    TabSheet2 = panel(PageControl1, "TabSheet2");
    PageControl1->addTab(TabSheet1, QStringLiteral("Режим малыш"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Детский"));

    // "Случайная" and "Очистить" stand on both tabs.
    struct PageButtons {
        QWidget* tab;
        const char* random;
        const char* clear;
    };
    for (const PageButtons& t :
         {PageButtons{TabSheet1, "Button_RndRaskraska", "Button_Sterka"},
          PageButtons{TabSheet2, "Button_RndRaskraska2", "Button_Sterka2"}}) {
        design::geometry(pictureButton(t.tab, t.random, QStringLiteral("Случайная"),
                                       QStringLiteral(":/art/glyph_random.png"), {110, 110}),
                         {16, 0, 110, 110});
        design::geometry(pictureButton(t.tab, t.clear, QStringLiteral("Очистить"),
                                       QStringLiteral(":/art/glyph_clear.png"), {110, 110}),
                         {132, 0, 110, 110});
    }

    // The swatches, each known to the palettes by its colour.
    for (const SwatchPlace& s : swatchPlaces())
        design::geometry(named(new QLabel(TabSheet1), s.control),
                         QRect(s.at, panel::SwatchPictureSize));

    auto* panel7 = panel(TabSheet2, "Panel7", QStringLiteral("border: 1px inset #a0a0a0;"));
    design::geometry(panel7, {255, 2, 835, 114});
    design::geometry(named(new QLabel(panel7), "Image2"), {1, 1, 833, 112});
    design::geometry(named(new QLabel(TabSheet2), "Image3"),
                     QRect({1128, 1}, panel::SwatchPictureSize));
    return Panel_Color;
}

QWidget* TForm1::buildLeftRegion() {
    Panel_left = panel(Panel1, "Panel_left");
    design::fixedWidth(Panel_left, 135);
    buttonColumn(Panel_left, toolButtonSpecs(false), 7);
    // The effect buttons exist but are never shown.
    for (const EffectButton& e : effectButtons())
        named(new QPushButton(QString::fromUtf8(e.caption), Panel_left), e.control)->hide();
    return Panel_left;
}

void TForm1::buildRightRegion() {
    Panel_Right = panel(Panel1, "Panel_Right", QStringLiteral("background: white;"));
    design::fixedWidth(Panel_Right, RightPanelWidth);
    auto* row = new QHBoxLayout(Panel_Right);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    Panel_Buttons_Right = panel(Panel_Right, "Panel_Buttons_Right");
    design::fixedWidth(Panel_Buttons_Right, 132);
    std::vector<ButtonSpec> specs{
        {"Button_Stat", QStringLiteral("Статистика"), QStringLiteral(":/art/glyph_stats.png")},
        {"Button_Folder", QStringLiteral("Раскраски"), QStringLiteral(":/art/glyph_folder.png")},
    };
    for (ButtonSpec& tool : toolButtonSpecs(true))
        specs.push_back(std::move(tool));
    buttonColumn(Panel_Buttons_Right, specs, 6);
    row->addWidget(Panel_Buttons_Right);

    Panel_Tree = panel(Panel_Right, "Panel_Tree");
    auto* treeLayout = new QVBoxLayout(Panel_Tree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    TreeView1 = named(new QTreeWidget(Panel_Tree), "TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setCursor(Qt::PointingHandCursor);
    TreeView1->setFont(QFont(QStringLiteral("Tahoma")));
    design::fontPixels(TreeView1, 15);
    TreeView1->setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(253, 248, 200); }"));
    TreeView1->setIconSize(QSize(24, 24));
    TreeView1->setIndentation(27);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setExpandsOnDoubleClick(false); // one click opens a pack; two keep it open
    treeLayout->addWidget(TreeView1, 1);
    auto* pnl1 = panel(Panel_Tree, "pnl1");
    pnl1->hide();
    treeLayout->addWidget(pnl1);
    row->addWidget(Panel_Tree);

    Panel_Stat = new StatisticsPanel(Panel_Right);
    row->addWidget(Panel_Stat);
    row->addStretch(1);
}

QWidget* TForm1::buildPageRegion() {
    Panel_PaintBox = panel(Panel1, "Panel_PaintBox");
    auto* fill = new QVBoxLayout(Panel_PaintBox);
    fill->setContentsMargins(0, 0, 0, 0);
    Panel2 = panel(Panel_PaintBox, "Panel2", QStringLiteral("background: white;"));
    fill->addWidget(Panel2);

    auto* column = new QVBoxLayout(Panel2);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    Panel3 = panel(Panel2, "Panel3");
    design::fixedHeight(Panel3, 100);
    auto* strip = new QHBoxLayout(Panel3);
    strip->setContentsMargins(0, 0, 0, 0);
    PageControl_Dop = named(new QStackedWidget(Panel3), "PageControl_Dop");
    Tab_PenSize = panel(PageControl_Dop, "Tab_PenSize");
    Tab_Shtamp = panel(PageControl_Dop, "Tab_Shtamp");
    Tab_Effect = panel(PageControl_Dop, "Tab_Effect");
    Tab_Zalivka = panel(PageControl_Dop, "Tab_Zalivka");
    for (QWidget* page : {Tab_PenSize, Tab_Shtamp, Tab_Effect, Tab_Zalivka})
        PageControl_Dop->addWidget(page);
    buildThumbnailRows();
    strip->addWidget(PageControl_Dop, 1);

    // The pen sizes and the shapes, each button a choice of the palettes' tables.
    QHBoxLayout* sizes = optionRow(Tab_PenSize);
    for (const PenSizeButton& b : penSizeButtons())
        sizes->addWidget(pictureButton(Tab_PenSize, b.control, {},
                                       QLatin1String(sound::penSizes().at(b.choice).picture),
                                       {90, 90}));
    sizes->addStretch(1);
    QHBoxLayout* shapes = optionRow(Tab_Effect);
    for (const ShapeButton& b : shapeButtons()) {
        QToolButton* button = pictureButton(Tab_Effect, b.control, {}, {}, {90, 90});
        button->setIcon(shapeIcon(b.shape, int(&b - shapeButtons().data())));
        shapes->addWidget(button);
    }
    shapes->addStretch(1);

    Panel4 = panel(Panel3, "Panel4");
    design::fixedWidth(Panel4, 236);
    auto* history = new QHBoxLayout(Panel4);
    design::layoutSpacing(Panel4, {2, 2, 2, 2}, 4);
    const ButtonSpec specs[] = {
        {"Button_Rotate", QStringLiteral("Повернуть"), QStringLiteral(":/art/glyph_rotate.png")},
        {"BitBtn19", QStringLiteral("Назад"), QStringLiteral(":/art/glyph_back.png")},
        {"BitBtn22", QStringLiteral("Вперед"), QStringLiteral(":/art/glyph_forward.png")},
    };
    for (const ButtonSpec& b : specs)
        history->addWidget(pictureButton(Panel4, b.name, b.caption, b.picture, {74, 94}));
    strip->addWidget(Panel4);
    column->addWidget(Panel3);

    PaintBox1 = new PaintBox(Panel2);
    column->addWidget(PaintBox1, 1);

    // Overlays over the page, placed by hand.
    Label_Load =
        named(new QLabel(QStringLiteral("Загрузка программы. Подождите немножко..."), Panel2),
              "Label_Load");
    Label_Load->setAlignment(Qt::AlignCenter);
    Label_Load->setStyleSheet(QStringLiteral("color: green; font-weight: bold; font-size: 20px;"));
    Label_Load->setGeometry(300, 400, 600, 40);

    img4 = named(new QLabel(Panel2), "img4");
    img4->setFixedSize(200, 200);
    img4->setScaledContents(true);
    img4->setAttribute(Qt::WA_TransparentForMouseEvents); // presses over the lens reach the page
    img4->hide();

    Label_Error =
        named(new QLabel(QStringLiteral("Файлы раскрасок не найдены."), Panel2), "Label_Error");
    Label_Error->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 18px;"));
    Label_Error->setGeometry(40, 115, 360, 30);
    Label_Error->hide();
    Label_Error2 = named(new QLabel(Panel2), "Label_Error2");
    Label_Error2->setTextFormat(Qt::PlainText); // the site's address, from the settings
    Label_Error2->setStyleSheet(
        QStringLiteral("color: blue; text-decoration: underline; font-size: 18px;"));
    Label_Error2->setCursor(Qt::PointingHandCursor);
    Label_Error2->setGeometry(410, 115, 360, 30);
    Label_Error2->hide();
    return Panel_PaintBox;
}

void TForm1::buildMenu() {
    struct Item {
        const char* name; // nullptr: a separator
        const char* caption;
        void (TForm1::*handler)();
    };
    struct Menu {
        const char* name;
        const char* caption;
        std::vector<Item> items;
        bool visible = true;
    };
    const std::vector<Menu> menus = {
        {"menu_file",
         "Файл",
         {{"menu_open", "Открыть свою раскраску...", &TForm1::menu_openClick},
          {"menu_photo", "Сделать раскраску из фото...", &TForm1::menu_photoClick},
          {"menu_Save", "Сохранить раскраску...", &TForm1::menu_SaveClick},
          {"menu_film", "Фильм раскраски", &TForm1::menu_filmClick},
          {"menu_openfolder", "Открыть папку программы", &TForm1::menu_openfolderClick},
          {nullptr, nullptr, nullptr},
          {"menu_options", "Настройки программы...", &TForm1::menu_optionsClick},
          {"menu_print", "Печать раскраски", &TForm1::menu_printClick},
          {nullptr, nullptr, nullptr},
          {"menu_exit", "Выход", &TForm1::menu_exitClick}}},
        {"menu_Coloring",
         "Раскраски детей",
         {{"menu_ColroingSend", "Отправить работу ребенка", &TForm1::menu_ColroingSendClick},
          {"menu_ColoringView", "Посмотреть работы детей", &TForm1::menu_ColoringViewClick},
          {"N5", "Отправить раскраски для детей", &TForm1::N5Click},
          {nullptr, nullptr, nullptr},
          {"menu_packs", "Скачать раскраски с сайта...", &TForm1::menu_packsClick}}},
        {"N1",
         "Язык обучения",
         {{"N3", "Русский язык", &TForm1::N3Click}, {"N4", "Английский язык", &TForm1::N4Click}}},
        {"menu_about",
         "О программе",
         {{"menu_Menu_About", "О программе...", &TForm1::menu_Menu_AboutClick},
          {"menu_Mail", "Есть идея, напиши нам", &TForm1::menu_MailClick}}},
        {"N17", "Новая версия программы", {{"N18", "Что нового...", &TForm1::N18Click}}, false},
        {"N16", "Автору", {{"N19", "Загрузить свою текстуру", nullptr}}, false},
    };
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    for (const Menu& m : menus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QLatin1String(m.name));
        menu->menuAction()->setObjectName(QLatin1String(m.name));
        menu->menuAction()->setVisible(m.visible);
        for (const Item& item : m.items) {
            if (!item.name) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(QLatin1String(item.name));
            if (item.handler)
                connect(action, &QAction::triggered, this, parentsCommand(item.handler));
        }
    }
    N3 = findChild<QAction*>(QStringLiteral("N3"));
    N4 = findChild<QAction*>(QStringLiteral("N4"));
    auto* languages = new QActionGroup(this);
    for (QAction* radio : {N3, N4}) {
        radio->setCheckable(true);
        languages->addAction(radio);
    }
    N3->setChecked(true);
}

} // namespace app

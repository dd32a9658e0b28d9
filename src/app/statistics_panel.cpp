// The statistics panel: its controls, the favourites, the table of earlier runs and the chart.
#include "app/statistics_panel.h"

#include "app/design_scale.h"
#include "core/app_state.h"
#include "stats/counters.h"
#include "stats/stat_file.h"
#include "stats/stat_record.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace app {

namespace {

// Widths at scale 1, in the order number, date, page, colour, clicks. showRuns scales them, and
// fitDateColumn may then move width from the page column to the date column.
const int GridColumnWidths[] = {29, 87, 112, 90, 88};

QLabel* statLabel(QWidget* parent, const char* name, const QString& text, bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true); // a long page name is shown whole
    design::fontPixels(label, 14);
    if (bold)
        label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return label;
}

// The highest bar rounded up to a step that gives a few readable grid lines.
int chartTop(int highest) {
    // Takes the first step that needs at most five grid lines, then rounds up to a multiple of it:
    // 73 passes over 5 and 10, stops at 20 and gives 80. Zero gives 5, so the axis never has an
    // empty range. Above 500000 no step fits and the value is returned unrounded.
    for (int step : {5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 50000, 100000})
        if (highest <= 5 * step)
            return std::max(step, (highest + step - 1) / step * step);
    return highest;
}

} // namespace

StatisticsPanel::StatisticsPanel(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("Panel_Stat"));
    auto* column = new QVBoxLayout(this);
    design::layoutSpacing(this, {6, 8, 8, 8}, 6);
    column->addWidget(
        statLabel(this, "Label_StatTitle", QStringLiteral("Статистика ребенка:"), true));
    Label_Clicks = statLabel(this, "Label_Clicks", QStringLiteral("Кол-во кликов:"));
    column->addWidget(Label_Clicks);

    auto* colourRow = new QHBoxLayout;
    Label_Color = statLabel(this, "Label_Color", QStringLiteral("Любимый цвет:"));
    // On one line the text keeps its own width, so the swatch stands right after it and the
    // stretch takes the rest of the row.
    Label_Color->setWordWrap(false);
    colourRow->addWidget(Label_Color);
    Label_ColorSwatch = new QLabel(this);
    Label_ColorSwatch->setObjectName(QStringLiteral("Label_ColorSwatch"));
    design::fixedSize(Label_ColorSwatch, {40, 22});
    Label_ColorSwatch->hide();
    colourRow->addWidget(Label_ColorSwatch);
    colourRow->addStretch(1);
    column->addLayout(colourRow);

    Label_Raskraska = statLabel(this, "Label_Raskraska", QStringLiteral("Раскраска:"));
    Label_Raskraska->setToolTip(QStringLiteral("Любимая раскраска"));
    column->addWidget(Label_Raskraska);
    column->addWidget(
        statLabel(this, "Label_StatDays", QStringLiteral("Подробная статистика по дням:"), true));

    StringGrid1 = new QTableWidget(0, 5, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->verticalHeader()->hide(); // no fixed column
    StringGrid1->horizontalHeader()->setStretchLastSection(false);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The bar is there even for a short table, so the room left for the columns does not depend on
    // the number of runs.
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StringGrid1->setFocusPolicy(Qt::NoFocus);
    StringGrid1->setWordWrap(false); // one line a run; a cut text shows whole as a tip
    // A heading wider than its column takes a second line rather than losing its ends.
    StringGrid1->horizontalHeader()->setDefaultAlignment(
        Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    // Columns past the right edge could not be scrolled to, which is why fitDateColumn takes width
    // from another column instead of just widening the dates.
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    design::fontPixels(StringGrid1, 12);
    design::fontPixels(StringGrid1->horizontalHeader(), 12);
    column->addWidget(StringGrid1, 1);

    Chart_Clicks = buildChart();
    column->addWidget(Chart_Clicks);
}

// Builds the series, the bar set and the axes once; showChart afterwards only replaces their
// contents. It and fitRunLabels find them by position, so the chart must keep its one series with
// one set, and its one axis each way, at index 0. The chart owns the series and axes, the series
// owns the set, and the view owns the chart.
QChartView* StatisticsPanel::buildChart() {
    // Parents would rather look than read: the clicks of the last runs as bars, this run last.
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
    auto* bars = new QBarSet(QStringLiteral("Кол-во кликов"));
    bars->setColor(QColor(17, 138, 178));
    bars->setBorderColor(QColor(17, 138, 178));
    bars->setSelectedColor(QColor(239, 71, 111)); // this run
    auto* series = new QBarSeries;
    series->setBarWidth(0.8);
    series->append(bars);
    chart->addSeries(series);
    auto* runs = new QBarCategoryAxis;
    auto* clicks = new QValueAxis;
    clicks->setLabelFormat(QStringLiteral("%d"));
    // Six ticks make five equal parts. The steps in chartTop are all multiples of 5, so a rounded
    // top divides evenly and the whole-number labels are exact: 80 gives 0, 16, 32, 48, 64, 80.
    clicks->setTickCount(6);
    chart->addAxis(runs, Qt::AlignBottom);
    chart->addAxis(clicks, Qt::AlignLeft);
    // Attaching works only when the series and the axis already belong to the chart, so this
    // follows addSeries and addAxis. It ties the bars to the range that showChart sets.
    series->attachAxis(runs);
    series->attachAxis(clicks);
    // A run's number or "Сейчас" wider than its bar would be cut: the labels turn upright.
    connect(chart, &QChart::plotAreaChanged, this, [this] { fitRunLabels(); });
    auto* view = new QChartView(chart, this);
    view->setObjectName(QStringLiteral("Chart_Clicks"));
    view->setRenderHint(QPainter::Antialiasing);
    design::fixedHeight(view, 230);
    return view;
}

void StatisticsPanel::showClicks(int total) {
    Label_Clicks->setText(QStringLiteral("Кол-во кликов: %1").arg(total));
}

// Besides the labels this fills FavouriteColour and FavouritePage in the state, which showRuns
// puts into the current run's row; call it before showRuns. An entry of 0 or less means there is
// no favourite, and the matching text in the state then stays unchanged.
void StatisticsPanel::showFavourites(core::AppState& state, int catalogueSize) {
    if (const int entry = stats::favouriteColourEntry(state); entry > 0) {
        const core::TColorCount& colour = state.ColourCounts[std::size_t(entry)];
        Label_Color->setText(QStringLiteral("Любимый цвет: ") + colour.name);
        state.FavouriteColour = stats::shortStringText(colour.name);
        // One plain colour, stretched by the label to its own size, so the pixmap needs no
        // remaking when the window's scale changes.
        QPixmap swatch(64, 64);
        swatch.fill(QColor(core::toQRgb(colour.colour)));
        Label_ColorSwatch->setPixmap(swatch);
        Label_ColorSwatch->setScaledContents(true);
        Label_ColorSwatch->setStyleSheet(QStringLiteral("border: 1px solid #707070;"));
        Label_ColorSwatch->setToolTip(colour.name);
        Label_ColorSwatch->show();
    } else {
        // Only the children's palette (or nothing) was used: no swatch to show.
        Label_Color->setText(QStringLiteral("Любимый цвет: Режим малыш"));
        Label_ColorSwatch->hide();
    }
    if (const int entry = stats::favouritePageEntry(state, catalogueSize); entry > 0) {
        const QString& name = state.PageCounts[std::size_t(entry)].name;
        Label_Raskraska->setText(QStringLiteral("Любимая раскраска: ") + name);
        state.FavouritePage = stats::shortStringText(name);
    }
}

void StatisticsPanel::showRuns(const QString& statPath, const core::AppState& state) {
    // Only CannotOpen ends the call, and then the chart stays unchanged too. With any other status
    // the loaded records are shown; if there are none, the table has just the current run's row.
    const stats::StatFile::Loaded loaded = stats::StatFile(statPath).load();
    if (loaded.status == stats::StatFile::Loaded::CannotOpen)
        return; // the table stays as it was
    // The header is the table's fixed row; the current run comes first below it.
    const QStringList header = {QStringLiteral("№"), QStringLiteral("Дата"),
                                QStringLiteral("Любимая раскраска"), QStringLiteral("Любимый цвет"),
                                QStringLiteral("Кол-во кликов")};
    StringGrid1->setHorizontalHeaderLabels(header);
    const double scale = design::scaleOf(this);
    QHeaderView* headings = StringGrid1->horizontalHeader();
    const QFontMetrics metrics = headings->fontMetrics();
    bool wrapped = false;
    for (int c = 0; c < 5; ++c) {
        const int width = design::scaled(GridColumnWidths[c], scale);
        StringGrid1->setColumnWidth(c, width);
        // One heading that does not fit gives the whole header two lines: at scale 1 a text of 80
        // pixels plus 10 of padding exceeds a column of 88.
        wrapped =
            wrapped || metrics.horizontalAdvance(header[c]) + design::scaled(10, scale) > width;
    }
    headings->setFixedHeight(metrics.height() * (wrapped ? 2 : 1) + design::scaled(8, scale));
    StringGrid1->verticalHeader()->setDefaultSectionSize(StringGrid1->fontMetrics().height() +
                                                         design::scaled(6, scale));
    StringGrid1->clearContents();
    StringGrid1->setRowCount(1 + int(loaded.records.size()));
    const auto fillRow = [this](int row, const QStringList& cells) {
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setToolTip(cells[c]);
            // The table takes ownership of the item.
            StringGrid1->setItem(row, c, item);
        }
    };
    fillRow(0, {QStringLiteral("->"), QStringLiteral("Сейчас"), state.FavouritePage,
                state.FavouriteColour, QString::number(state.TotalClicks)});
    // Kept in the order of the records, because showChart numbers its bars by position and must
    // agree with the numbers in the table.
    std::vector<int> earlier;
    for (std::size_t i = 0; i < loaded.records.size(); ++i) {
        const stats::StatRecord& r = loaded.records[i];
        fillRow(int(i) + 1, {QString::number(i + 1), r.Date, r.FavouritePage, r.FavouriteColour,
                             QString::number(r.Clicks)});
        earlier.push_back(r.Clicks);
    }
    // Runs after the rows are filled, since it measures their text, and after the widths were
    // reset above, so that width moved by an earlier call is not counted twice.
    fitDateColumn(scale);
    showChart(earlier, state.TotalClicks);
}

void StatisticsPanel::fitDateColumn(double scale) {
    // The dates show whole: their column takes what it lacks from the page names' column, where
    // a cut name shows whole as a tip.
    const int dates = 1, pages = 2;
    const QFontMetrics metrics = StringGrid1->fontMetrics();
    int widest = 0;
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        if (const QTableWidgetItem* item = StringGrid1->item(r, dates))
            widest = std::max(widest, metrics.horizontalAdvance(item->text()));
    // At scale 1 a date 90 pixels wide needs 102 with its padding. The column has 87, so 15 are
    // lacking: the dates get 102 and the page names drop from 112 to 97.
    const int lacking = widest + design::scaled(12, scale) - StringGrid1->columnWidth(dates);
    if (lacking <= 0)
        return;
    StringGrid1->setColumnWidth(dates, StringGrid1->columnWidth(dates) + lacking);
    // The page names keep at least 40 scaled pixels. If the dates lack more than that allows, the
    // columns together become wider than before.
    StringGrid1->setColumnWidth(
        pages, std::max(design::scaled(40, scale), StringGrid1->columnWidth(pages) - lacking));
}

void StatisticsPanel::fitRunLabels() {
    QChart* chart = Chart_Clicks->chart();
    auto* runs = static_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).at(0));
    // No categories exist until the first showChart, and the share below divides by their count.
    // Hidden labels need no fitting.
    if (!runs->labelsVisible() || runs->count() == 0)
        return;
    const QFontMetrics metrics(runs->labelsFont());
    int widest = 0;
    for (const QString& label : runs->categories())
        widest = std::max(widest, metrics.horizontalAdvance(label));
    const qreal share = chart->plotArea().width() / runs->count();
    // Each run has an equal share of the plot's width. Ten runs on 300 pixels get 30 each, so a
    // label of 40 turns upright; five runs get 60 each and it stays level.
    const int angle = widest + metrics.averageCharWidth() > share ? -90 : 0;
    // Turning the labels changes the plot area, which calls this method again through
    // plotAreaChanged. Setting the angle only when it differs lets that end.
    if (runs->labelsAngle() != angle)
        runs->setLabelsAngle(angle);
}

void StatisticsPanel::showChart(const std::vector<int>& earlierClicks, int clicksNow) {
    QChart* chart = Chart_Clicks->chart();
    auto* series = static_cast<QBarSeries*>(chart->series().at(0));
    QBarSet* bars = series->barSets().at(0);
    auto* runs = static_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).at(0));
    auto* clicks = static_cast<QValueAxis*>(chart->axes(Qt::Vertical).at(0));

    // Keeps the latest ChartRuns earlier runs. With three more than that, first is 3 and the
    // labels begin at 4, the run's number in the table.
    const std::size_t first =
        earlierClicks.size() > std::size_t(ChartRuns) ? earlierClicks.size() - ChartRuns : 0;
    QStringList labels;
    QList<qreal> values;
    for (std::size_t i = first; i < earlierClicks.size(); ++i) {
        labels << QString::number(i + 1);
        values << std::max(0, earlierClicks[i]); // a damaged record may hold a negative count
    }
    // The current run is added even when there are no earlier ones, so values is never empty;
    // selecting the last bar and taking the maximum below both rely on that.
    labels << QStringLiteral("Сейчас");
    values << clicksNow;

    bars->remove(0, bars->count());
    bars->append(values);
    bars->deselectAllBars();
    // The selected colour is what marks the current run, so the last bar alone is selected.
    bars->selectBar(int(values.size()) - 1);
    runs->setCategories(labels);
    // Up to a dozen runs are named under their bars; more would not fit side by side, so the
    // axis then names the first and the last.
    const bool named = labels.size() <= 12;
    runs->setLabelsVisible(named);
    // The unnamed case has at least 13 labels, so the one before the last exists. It is the latest
    // earlier run, as the last label stands for the current one: labels 5 to 34 give "5–34" in the
    // title.
    chart->setTitle(named ? QStringLiteral("Клики за последние запуски")
                          : QStringLiteral("Клики за запуски %1–%2 и сейчас")
                                .arg(labels.first(), labels.at(labels.size() - 2)));
    // The fonts are set on each call because the scale can change between calls. The floor of 8
    // pixels keeps the text readable in a small window.
    const double scale = design::scaleOf(this);
    QFont font = Chart_Clicks->font();
    font.setPixelSize(std::max(8, design::scaled(11, scale)));
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsFont(font);
        axis->setTitleFont(font);
    }
    font.setPixelSize(std::max(8, design::scaled(13, scale)));
    chart->setTitleFont(font);
    clicks->setRange(0, chartTop(int(*std::max_element(values.begin(), values.end()))));
    // Comes last because it measures with the labels, font and plot area set above.
    fitRunLabels();
}

} // namespace app

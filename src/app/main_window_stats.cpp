// The child's statistics: counting each press, the statistics panel shown and the run's record
// written at close.
#include "app/main_window.h"

#include "app/catalogue_tree.h"
#include "app/design_scale.h"
#include "app/folders.h"
#include "app/message_box.h"
#include "app/statistics_panel.h"
#include "stats/counters.h"
#include "stats/stat_file.h"
#include "stats/stat_record.h"

#include <QDate>
#include <QDir>
#include <QTableWidget>

namespace app {

void TForm1::CountClick() {
    stats::CountClick(AppState);
    Panel_Stat->showClicks(AppState.TotalClicks);
}

void TForm1::Button_StatClick() {
    Panel_Stat->showFavourites(AppState, m_catalogue.size());
    if (Panel_Stat->isVisibleTo(this))
        return;
    Panel_Tree->hide();
    Panel_Stat->show();
    design::fixedWidth(Panel_Right, StatisticsPanel::RightPanelWidth);
    design::fixedWidth(Panel_Stat, StatisticsPanel::PanelWidth);
    // Leaving the panel never reopens a page: nothing can be chosen on it.
    m_tree->visit().begin(m_tree->selected());
    Statload();
    Panel_Stat->StringGrid1->show();
}

void TForm1::Statload() {
    Panel_Stat->showRuns(statPath(AppState.folders), AppState);
}

bool TForm1::Statsave() {
    stats::StatRecord record;
    record.Clicks = AppState.TotalClicks;
    record.Date = stats::recordDate(QDate::currentDate());
    record.FavouriteColour = AppState.FavouriteColour;
    record.FavouritePage = AppState.FavouritePage;
    QString reason;
    if (stats::StatFile(statPath(AppState.folders)).append(record, &reason))
        return true;
    // The window still closes and the settings are still written; the earlier records stay.
    showMessage({QStringLiteral("Статистика этого запуска не записана в файл %1: %2. Прежние "
                                "записи не тронуты.")
                     .arg(QDir::toNativeSeparators(statPath(AppState.folders)), reason),
                 QStringLiteral("Статистика"), MessageIcon::Warning});
    return false;
}

} // namespace app

#pragma once
// "Скачать раскраски с сайта": the packs the site offers, each with small pictures of its first
// pages, its page count and size, and whether this computer has it; "Скачать" fetches one at a
// time with a progress bar and "Отмена". Every step is an operation of its own (the list, the
// pictures, the download); this window only shows them.
#include "online/pack_download.h"
#include "online/pack_list.h"
#include "online/site_packs.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QUrl>
#include <vector>

class QLabel;
class QLayout;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace online {

class PackDownloadDialog : public QDialog {
    Q_OBJECT
public:
    // Packs are stored in downloadFolder; localFolders are all the folders the catalogue reads
    // packs from (to tell which packs are here already).
    PackDownloadDialog(QNetworkAccessManager& network, const QUrl& site,
                       const QString& downloadFolder, const QStringList& localFolders,
                       QWidget* parent = nullptr);
    ~PackDownloadDialog() override;

    // Asks the site for its list (again).
    void load();

    // A row of the list, for the tests and the walk.
    struct Row {
        SitePack pack;
        PackHolding holding = PackHolding::Missing;
        bool looked = false; // whether holding is known yet
        QWidget* frame = nullptr;
        QLabel* state = nullptr;
        QPushButton* download = nullptr;
        std::vector<QLabel*> pictures;
    };
    const std::vector<Row>& rows() const { return m_rows; }
    QLabel* Label_Status;
    QProgressBar* ProgressBar;
    QPushButton* Button_Cancel;
    QPushButton* Button_Close;
    // The download under way or last made.
    const PackDownload& download() const { return m_download; }
    // Pictures still on their way.
    int picturesPending() const { return m_picturesPending; }

    // The page pictures are shown this many pixels high (at scale 1).
    static constexpr int PictureSide = 96;
    // A picture larger than this is not one of the site's.
    static constexpr qint64 MaxPictureBytes = 1024 * 1024;
    // Pictures come a few at a time, in the rows' order, each within a time in all: a site
    // that trickles them holds neither the window nor the pack's own download.
    static constexpr int PicturesAtOnce = 4;
    static constexpr int PictureTimeLimitMs = 30000;

    // The list being read, for the tests to set its limits.
    PackList& list() { return m_list; }

signals:
    // A pack was stored under path: the catalogue takes it now.
    void packStored(const QString& path);

protected:
    void reject() override;

private:
    QLayout* footRow();
    void wire();
    void listArrived();
    void showList(const QList<SitePack>& packs);
    void addRow(const SitePack& pack);
    void fetchPictures();
    void showHolding(std::size_t row, PackHolding holding);
    void startDownload(std::size_t row);
    void downloadFinished();
    void setStatus(const QString& text, bool problem = false);
    void setBusy(bool busy);

    QNetworkAccessManager& m_network;
    QUrl m_site;
    QString m_folder;
    QStringList m_localFolders;
    PackList m_list;
    PackDownload m_download;
    std::size_t m_downloading = 0;
    std::vector<Row> m_rows;
    QWidget* m_listWidget = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QScrollArea* m_scroll = nullptr;
    QFutureWatcher<QList<PackHolding>> m_holdings;
    int m_picturesPending = 0;
    std::vector<std::pair<std::size_t, int>> m_pictureQueue; // row, picture; taken from the front
    std::size_t m_nextPicture = 0;
    int m_picturesRunning = 0;
    int m_textWidth = 0;
};

} // namespace online

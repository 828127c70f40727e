#pragma once

#include "lib/core/models/GuideModels.h"
#include "lib/core/models/IptvProfileModel.h"
#include "lib/core/util/Clock.h"
#include "ui/screen/browse/CatalogueController.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QVariantMap>

class QTimer;

namespace solvane {

// The programme guide grid: the active profile's channels down, page by page (in the
// category live TV had chosen), and a window of time across that scrolls in half hours.
// Programmes are fetched in fixed three-hour blocks, so a window that moves asks only for
// the blocks it has not seen; rows carry the window's programmes as `programmes`.
class GuideController : public solvane::CatalogueController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap extra READ extra WRITE setExtra NOTIFY extraChanged)
    Q_PROPERTY(solvane::PagedListModel* channels READ channels CONSTANT)
    Q_PROPERTY(QDateTime windowStart READ windowStart NOTIFY windowChanged)
    Q_PROPERTY(QDateTime windowEnd READ windowEnd NOTIFY windowChanged)
    Q_PROPERTY(QStringList slotLabels READ slotLabels NOTIFY windowChanged)
    Q_PROPERTY(QString dayLabel READ dayLabel NOTIFY windowChanged)
    Q_PROPERTY(qreal nowPosition READ nowPosition NOTIFY clockMoved)
    Q_PROPERTY(bool guideLoading READ guideLoading NOTIFY guideStateChanged)
    Q_PROPERTY(bool guideFailed READ guideFailed NOTIFY guideStateChanged)
    Q_PROPERTY(QString guideErrorText READ guideErrorText NOTIFY guideStateChanged)
    Q_PROPERTY(bool guideEmpty READ guideEmpty NOTIFY guideStateChanged)
    Q_PROPERTY(bool hasProgrammes READ hasProgrammes NOTIFY guideStateChanged)
    // Why the profile has no guide, from what its guide sources gave, in plain words.
    Q_PROPERTY(QString guideReason READ guideReason NOTIFY guideSourcesChanged)
    Q_PROPERTY(QStringList guideSourceDetails READ guideSourceDetails NOTIFY guideSourcesChanged)
public:
    static constexpr int slotMinutes = 30;
    static constexpr int windowMinutes = 180;
    static constexpr int blockMinutes = 180;

    enum Role {
        // A list of the window's programmes, each {title, from, to, isNow, start}: from and to
        // are the share of the window where it begins and ends (clipped to 0..1), start its
        // start in ms since the epoch (what openProgramme() is given). A plain list, not a
        // model: a row holds a handful of cells, and they change together (the window moved,
        // a block arrived, a programme started).
        ProgrammesRole = FirstAnnotationRole,
        HasProgrammesRole,
    };

    explicit GuideController(QObject* parent = nullptr);
    explicit GuideController(ServiceContainer* container, QObject* parent = nullptr);
    ~GuideController() override;

    QVariantMap extra() const { return m_extra; }
    void setExtra(const QVariantMap& extra);
    RecordListModel<ChannelModel>* channels() const { return m_channels; }
    QDateTime windowStart() const { return m_windowStart; }
    QDateTime windowEnd() const { return m_windowStart.addSecs(windowMinutes * 60); }
    QStringList slotLabels() const;
    QString dayLabel() const;
    // Where now is across the window, 0 to 1; -1 outside it.
    qreal nowPosition() const;
    bool guideLoading() const { return m_inFlight > 0; }
    bool guideFailed() const { return !m_errorText.isEmpty(); }
    QString guideErrorText() const { return m_errorText; }
    // Channels have arrived, nothing is on its way, and none of them has a programme in the window.
    bool guideEmpty() const;
    // Some channel shown has a programme in the window. While one has, a failed request is
    // told in the message bar and the grid stays; otherwise the error takes the grid's place.
    bool hasProgrammes() const;

    // The half hour now is in (in local time, where the labels are read).
    static QDateTime slotStartOf(const QDateTime& time);

    // Moves the window by whole half hours; negative is earlier.
    Q_INVOKABLE void shiftWindow(int steps);
    Q_INVOKABLE void goToNow();
    // Asks again for what failed: the channels' first page, or the window's programmes.
    Q_INVOKABLE void retry();
    // The empty view's way to give the profile a guide: its form.
    Q_INVOKABLE void setGuideAddress();
    QString guideReason() const;
    QStringList guideSourceDetails() const;
    // Reads what the profile's guide sources gave. Awaitable for tests.
    QCoro::Task<> loadGuideSources(QString uuid);
    // The details sheet of a row's programme; "Watch" on the one now on plays its channel.
    Q_INVOKABLE void openProgramme(int row, qint64 start);

    // The steps behind them, awaitable for tests.
    QCoro::Task<> loadWindow(QStringList refs);
    QCoro::Task<> openProgrammeAt(int row, qint64 start);
    const QList<ProgrammeModel> programmesOf(const QString& ref) const { return m_programmes.value(ref); }

signals:
    void extraChanged();
    void windowChanged();
    void clockMoved();
    void guideStateChanged();
    void guideSourcesChanged();

protected:
    void retranslate() override;
    void forgetProfileData() override;
    void loadProfileData(const QString& uuid) override;

private:
    QDateTime now() const { return nowFrom(m_clock); }
    void tick();
    QVariant rowValue(const QString& ref, int role) const;
    // The blocks the window touches, as their start in seconds since the epoch.
    QList<qint64> windowBlocks() const;
    QStringList rowRefs(int first, int last) const;
    void followRows(int first, int last);
    void setWindowStart(const QDateTime& start);
    void setErrorText(const QString& text);
    void merge(const QString& ref, const QList<ProgrammeModel>& programmes);

    QVariantMap m_extra;
    bool m_categoryApplied = false;
    Clock m_clock;
    RecordListModel<ChannelModel>* m_channels;
    QTimer* m_tick;
    QDateTime m_windowStart;
    QDateTime m_lastTick;
    int m_generation = 0;
    QHash<QString, QList<ProgrammeModel>> m_programmes;
    // Per block: the channels whose programmes are in, and those on their way.
    QHash<qint64, QSet<QString>> m_loaded;
    QHash<qint64, QSet<QString>> m_asking;
    QString m_errorText;
    int m_inFlight = 0;
    // The profile as last read, for what its guide sources gave.
    std::optional<IptvProfileModel> m_guideProfile;
};

} // namespace solvane

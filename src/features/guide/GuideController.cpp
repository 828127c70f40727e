#include "features/guide/GuideController.h"

#include "features/live_tv/ChannelPlayback.h"
#include "lib/core/localization/Translations.h"
#include "lib/core/util/Async.h"
#include "lib/services/GuideStatus.h"
#include "lib/services/ProfilesRepository.h"
#include "ui/screen/DialogRequest.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QCoreApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcGuide, "solvane.guide")

namespace solvane {

namespace {
CatalogueController::Setup guideSetup(ServiceContainer* container) {
    CatalogueController::Setup setup;
    setup.categoryKind = QStringLiteral("live");
    setup.allLabel = QCoreApplication::translate("GuideController", "All Channels");
    setup.searchDebounce = container->options().timings.searchDebounce;
    setup.loadingRecords = "Loading the guide's channels";
    setup.loadingCategories = "Loading live categories";
    setup.refreshing = "Refreshing the guide";
    return setup;
}

constexpr qint64 blockSeconds = qint64(GuideController::blockMinutes) * 60;

qint64 floorDiv(qint64 value, qint64 by) {
    return value >= 0 ? value / by : -((-value + by - 1) / by);
}

} // namespace

GuideController::GuideController(QObject* parent) : GuideController(ServiceContainer::current(), parent) {}

GuideController::GuideController(ServiceContainer* container, QObject* parent)
    : CatalogueController(container, guideSetup(container), parent), m_clock(container->clock()),
      m_channels(new RecordListModel<ChannelModel>(this)), m_tick(new QTimer(this)),
      m_windowStart(slotStartOf(now())) {
    bindRecords(m_channels, &ContentRepository::channels);
    m_channels->setAnnotation({{ProgrammesRole, "programmes"}, {HasProgrammesRole, "hasProgrammes"}},
                              [this](const QString& ref, int role) { return rowValue(ref, role); });
    connect(m_channels, &QAbstractItemModel::modelReset, this,
            [this] { followRows(0, m_channels->rowCount() - 1); });
    connect(m_channels, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { followRows(first, last); });
    connect(m_channels, &PagedListModel::countChanged, this, &GuideController::guideStateChanged);
    connect(m_channels, &PagedListModel::stateChanged, this, &GuideController::guideStateChanged);
    // The line of now moves, and now and then the programme on now changes.
    m_tick->setInterval(container->options().timings.guideTick);
    connect(m_tick, &QTimer::timeout, this, &GuideController::tick);
    m_lastTick = now();
    m_tick->start();
}

GuideController::~GuideController() = default;

void GuideController::tick() {
    const QDateTime time = now();
    const QDateTime from = std::min(m_lastTick, time);
    const QDateTime to = std::max(m_lastTick, time);
    m_lastTick = time;
    emit clockMoved();
    // The rows' cells are made again only when a programme has started or ended meanwhile.
    const auto crossed = [&](const QDateTime& edge) { return from < edge && edge <= to; };
    for (const QList<ProgrammeModel>& programmes : std::as_const(m_programmes)) {
        for (const ProgrammeModel& programme : programmes) {
            if (crossed(programme.start) || crossed(programme.end)) {
                m_channels->allAnnotationsChanged({ProgrammesRole});
                return;
            }
        }
    }
}

void GuideController::setExtra(const QVariantMap& extra) {
    if (extra == m_extra) {
        return;
    }
    m_extra = extra;
    emit extraChanged();
}

void GuideController::loadProfileData(const QString& uuid) {
    runDetached(this, loadGuideSources(uuid), "Reading the guide's sources");
    // The category live TV was showing, for the first profile only: another profile has
    // other categories.
    if (!m_categoryApplied) {
        m_categoryApplied = true;
        const QString category = m_extra.value(QStringLiteral("category")).toString();
        if (!category.isEmpty()) {
            categories()->select(category);
        }
    }
}

QCoro::Task<> GuideController::loadGuideSources(QString uuid) {
    QPointer<GuideController> self(this);
    std::optional<IptvProfileModel> found;
    try {
        const QList<IptvProfileModel> list = co_await container()->profilesRepositoryProvider()->list();
        for (const IptvProfileModel& p : list) {
            if (p.uuid == uuid) {
                found = p;
            }
        }
    } catch (...) {
        // Only an explanation: the guide itself says what it can without it.
        qCInfo(lcGuide).noquote() << "guide sources not read:"
                                  << solvane::debugText(std::current_exception());
    }
    if (!self || !isProfile(uuid) || !found) {
        co_return;
    }
    m_guideProfile = found;
    emit guideSourcesChanged();
}

QString GuideController::guideReason() const {
    return m_guideProfile && GuideStatus::wantsAddress(*m_guideProfile)
               ? GuideStatus::summary(*m_guideProfile)
               : QString();
}

QStringList GuideController::guideSourceDetails() const {
    return m_guideProfile && GuideStatus::wantsAddress(*m_guideProfile)
               ? GuideStatus::details(*m_guideProfile)
               : QStringList();
}

void GuideController::setGuideAddress() {
    if (hasProfile()) {
        router()->push(QStringLiteral("/profiles/edit"), QVariantMap{{QStringLiteral("edit"), profile()}});
    }
}

void GuideController::forgetProfileData() {
    ++m_generation;
    m_guideProfile.reset();
    emit guideSourcesChanged();
    m_programmes.clear();
    m_loaded.clear();
    m_asking.clear();
    m_inFlight = 0;
    m_errorText.clear();
    emit guideStateChanged();
}

QDateTime GuideController::slotStartOf(const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    const QTime t = local.time();
    const QDateTime start(local.date(), QTime(t.hour(), t.minute() - t.minute() % slotMinutes));
    return start.toUTC();
}

QStringList GuideController::slotLabels() const {
    QStringList labels;
    for (int minutes = 0; minutes < windowMinutes; minutes += slotMinutes) {
        labels.append(ProgrammeModel::clockText(m_windowStart.addSecs(minutes * 60)));
    }
    return labels;
}

QString GuideController::dayLabel() const {
    const QDate day = m_windowStart.toLocalTime().date();
    const QDate today = now().toLocalTime().date();
    if (day == today) {
        return QCoreApplication::translate("GuideController", "Today");
    }
    if (day == today.addDays(1)) {
        return QCoreApplication::translate("GuideController", "Tomorrow");
    }
    if (day == today.addDays(-1)) {
        return QCoreApplication::translate("GuideController", "Yesterday");
    }
    return Translations::locale().toString(day, QStringLiteral("ddd d MMM"));
}

qreal GuideController::nowPosition() const {
    const qint64 offset = m_windowStart.msecsTo(now());
    const qint64 length = qint64(windowMinutes) * 60 * 1000;
    return offset < 0 || offset > length ? -1.0 : qreal(offset) / qreal(length);
}

bool GuideController::guideEmpty() const {
    return m_channels->loaded() && !m_channels->hasError() && !guideLoading() && !guideFailed() &&
           !hasProgrammes();
}

bool GuideController::hasProgrammes() const {
    const QDateTime from = m_windowStart;
    const QDateTime to = windowEnd();
    for (const ChannelModel& channel : m_channels->items()) {
        for (const ProgrammeModel& programme : m_programmes.value(channel.externalId)) {
            if (programme.start < to && programme.end > from) {
                return true;
            }
        }
    }
    return false;
}

QVariant GuideController::rowValue(const QString& ref, int role) const {
    const QDateTime from = m_windowStart;
    const QDateTime to = windowEnd();
    const double length = double(from.msecsTo(to));
    const QDateTime time = now();
    QVariantList cells;
    for (const ProgrammeModel& programme : m_programmes.value(ref)) {
        if (programme.start >= to || programme.end <= from) {
            continue;
        }
        if (role == HasProgrammesRole) {
            return true;
        }
        cells.append(QVariantMap{
            {QStringLiteral("title"), programme.title},
            {QStringLiteral("from"), std::max(0.0, double(from.msecsTo(programme.start)) / length)},
            {QStringLiteral("to"), std::min(1.0, double(from.msecsTo(programme.end)) / length)},
            {QStringLiteral("isNow"), programme.isOnAt(time)},
            {QStringLiteral("start"), programme.start.toMSecsSinceEpoch()},
        });
    }
    if (role == HasProgrammesRole) {
        return false;
    }
    return role == ProgrammesRole ? QVariant(cells) : QVariant();
}

QList<qint64> GuideController::windowBlocks() const {
    const qint64 first = floorDiv(m_windowStart.toSecsSinceEpoch(), blockSeconds) * blockSeconds;
    const qint64 end = windowEnd().toSecsSinceEpoch();
    QList<qint64> blocks;
    for (qint64 block = first; block < end; block += blockSeconds) {
        blocks.append(block);
    }
    return blocks;
}

QStringList GuideController::rowRefs(int first, int last) const {
    QStringList refs;
    for (int row = std::max(0, first); row <= last && m_channels->contains(row); ++row) {
        refs.append(m_channels->at(row).externalId);
    }
    return refs;
}

void GuideController::followRows(int first, int last) {
    if (first > last) {
        return;
    }
    runDetached(this, loadWindow(rowRefs(first, last)), "Loading the programme guide");
}

QCoro::Task<> GuideController::loadWindow(QStringList refs) {
    if (!m_profile || refs.isEmpty()) {
        co_return;
    }
    QPointer<GuideController> self(this);
    const QString uuid = *m_profile;
    const int generation = m_generation;
    // One request per block, for the channels that block has not seen.
    QList<QPair<qint64, QStringList>> wanted;
    for (const qint64 block : windowBlocks()) {
        QStringList missing;
        for (const QString& ref : std::as_const(refs)) {
            if (!m_loaded[block].contains(ref) && !m_asking[block].contains(ref) && !missing.contains(ref)) {
                missing.append(ref);
            }
        }
        if (!missing.isEmpty()) {
            for (const QString& ref : std::as_const(missing)) {
                m_asking[block].insert(ref);
            }
            wanted.append({block, missing});
        }
    }
    if (wanted.isEmpty()) {
        co_return;
    }
    m_inFlight += int(wanted.size());
    setErrorText({});
    emit guideStateChanged();
    ContentRepository* repository = content();
    for (const auto& [block, missing] : wanted) {
        const QDateTime from = QDateTime::fromSecsSinceEpoch(block, Qt::UTC);
        std::optional<QList<ChannelGuideModel>> answer;
        std::exception_ptr failure;
        try {
            answer = co_await repository->guide(uuid, missing, from, from.addSecs(blockSeconds));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || generation != m_generation) {
            co_return;
        }
        --m_inFlight;
        for (const QString& ref : missing) {
            m_asking[block].remove(ref);
        }
        if (answer) {
            QSet<QString> changed;
            for (qsizetype i = 0; i < answer->size() && i < missing.size(); ++i) {
                const ChannelGuideModel& guide = answer->at(i);
                const QString ref = missing.contains(guide.channel) ? guide.channel : missing.at(i);
                merge(ref, guide.programmes);
                changed.insert(ref);
            }
            for (const QString& ref : missing) {
                m_loaded[block].insert(ref);
            }
            m_channels->annotationsChanged(changed, {ProgrammesRole, HasProgrammesRole});
        } else {
            setErrorText(solvane::errorText(lcGuide(), "Loading the programme guide", failure));
            if (hasProgrammes()) {
                showMessage(
                    failureMessage(lcGuide(), "Loading the programme guide", failure,
                                   QCoreApplication::translate("GuideController",
                                                               "The programme guide could not be loaded.")));
            }
        }
        emit guideStateChanged();
    }
}

void GuideController::merge(const QString& ref, const QList<ProgrammeModel>& programmes) {
    QList<ProgrammeModel>& known = m_programmes[ref];
    for (const ProgrammeModel& programme : programmes) {
        // A programme across two blocks comes with both. One that overlaps it otherwise is of
        // an older answer (the guide changed since): the newer one wins.
        const auto same = [&](const ProgrammeModel& p) {
            return p.start == programme.start && p.end == programme.end && p.title == programme.title;
        };
        if (std::any_of(known.cbegin(), known.cend(), same)) {
            continue;
        }
        known.removeIf(
            [&](const ProgrammeModel& p) { return p.start < programme.end && programme.start < p.end; });
        known.append(programme);
    }
    std::sort(known.begin(), known.end(),
              [](const ProgrammeModel& a, const ProgrammeModel& b) { return a.start < b.start; });
}

void GuideController::retranslate() {
    // The day's name, the half hours' clock texts and the guide sources' words are made on read.
    emit windowChanged();
    emit guideSourcesChanged();
}

void GuideController::setErrorText(const QString& text) {
    if (text != m_errorText) {
        m_errorText = text;
        emit guideStateChanged();
    }
}

void GuideController::setWindowStart(const QDateTime& start) {
    if (start == m_windowStart) {
        return;
    }
    m_windowStart = start;
    emit windowChanged();
    emit clockMoved();
    m_channels->allAnnotationsChanged({ProgrammesRole, HasProgrammesRole});
    emit guideStateChanged();
    followRows(0, m_channels->rowCount() - 1);
}

void GuideController::shiftWindow(int steps) {
    setWindowStart(m_windowStart.addSecs(qint64(steps) * slotMinutes * 60));
}

void GuideController::goToNow() {
    setWindowStart(slotStartOf(now()));
}

void GuideController::retry() {
    if (m_channels->hasError() || !m_channels->loaded()) {
        m_channels->retry();
        return;
    }
    setErrorText({});
    followRows(0, m_channels->rowCount() - 1);
}

QCoro::Task<> GuideController::openProgrammeAt(int row, qint64 start) {
    if (!m_profile || !m_channels->contains(row)) {
        co_return;
    }
    // The rows as they are now: the player switches through them, whatever loads meanwhile.
    const QList<ChannelModel> rows = m_channels->items();
    const ChannelModel channel = rows.at(row);
    const QList<ProgrammeModel> programmes = m_programmes.value(channel.externalId);
    const auto found = std::find_if(programmes.cbegin(), programmes.cend(), [start](const ProgrammeModel& p) {
        return p.start.toMSecsSinceEpoch() == start;
    });
    if (found == programmes.cend()) {
        co_return;
    }
    const ProgrammeModel programme = *found;
    const bool onNow = programme.isOnAt(now());
    auto* request = new DialogRequest(QStringLiteral("programme"));
    request->setTitle(programme.title);
    request->setText(programme.description);
    request->setDetail(QStringLiteral("channel"), channel.name);
    request->setDetail(QStringLiteral("canWatch"), onNow);
    request->setWords([programme, onNow](DialogRequest* r) {
        r->setDetail(QStringLiteral("timeRange"), programme.timeRangeText());
        r->setButtons(onNow ? QCoreApplication::translate("GuideController", "Watch") : QString(),
                      QCoreApplication::translate("GuideController", "Close"));
    });
    QPointer<GuideController> self(this);
    const QString uuid = *m_profile;
    const bool watch = co_await ask(request);
    // A sheet closed by a profile change plays nothing.
    if (!self || !watch || !onNow || m_profile != uuid) {
        co_return;
    }
    channel_playback::play(router(), uuid, rows, row);
}

void GuideController::openProgramme(int row, qint64 start) {
    runDetached(this, openProgrammeAt(row, start), "Showing a programme");
}

} // namespace solvane

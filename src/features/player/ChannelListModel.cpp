#include "features/player/ChannelListModel.h"

#include "lib/core/localization/Translations.h"

#include <algorithm>

namespace solvane {

namespace {
// Holds the services for as long as the request runs, whatever happens to the list.
QCoro::Task<QList<NowNextModel>> askServices(std::shared_ptr<PlaybackServices> services, QString profile,
                                             QStringList refs) {
    co_return co_await services->nowNextOf(std::move(profile), std::move(refs));
}
} // namespace

ChannelListModel::ChannelListModel(QObject* parent) : QAbstractListModel(parent) {
    // The rows a view creates in one go (a first show, a scroll) are asked for together.
    m_askTimer.setSingleShot(true);
    m_askTimer.setInterval(0);
    connect(&m_askTimer, &QTimer::timeout, this, &ChannelListModel::askShown);
    // The numbers are written in the digits of the new language.
    Translations::refreshRowsOnChange(this);
}

void ChannelListModel::setSource(std::shared_ptr<PlaybackServices> services, const QString& profileUuid,
                                 Clock clock, std::chrono::milliseconds tick) {
    delete m_book;
    m_book = nullptr;
    m_profile = profileUuid;
    if (!services || profileUuid.isEmpty()) {
        return;
    }
    m_book = new NowNextBook(
        [services](QString profile, QStringList refs) {
            return askServices(services, std::move(profile), std::move(refs));
        },
        std::move(clock), tick, this);
    connect(m_book, &NowNextBook::changed, this, &ChannelListModel::programmesChanged);
    connect(m_book, &NowNextBook::ticked, this, [this] { rowsChanged(0, count() - 1, {NowProgressRole}); });
    // A view may have shown its first rows before the player started.
    if (!m_shown.isEmpty()) {
        m_askTimer.start();
    }
}

void ChannelListModel::setChannels(const QList<PlayerChannel>& channels, int currentRow) {
    const bool countMoved = channels.size() != m_channels.size();
    beginResetModel();
    m_channels = channels;
    m_shown.clear();
    endResetModel();
    if (countMoved) {
        emit countChanged();
    }
    setCurrentRow(currentRow);
    highlight(currentRow);
}

void ChannelListModel::setCurrentRow(int row) {
    const int current = row >= 0 && row < count() ? row : -1;
    if (current == m_current) {
        return;
    }
    const int before = m_current;
    m_current = current;
    if (before >= 0) {
        rowsChanged(before, before, {CurrentRole});
    }
    if (current >= 0) {
        rowsChanged(current, current, {CurrentRole});
    }
    emit currentRowChanged();
}

void ChannelListModel::highlight(int row) {
    const int clamped = count() == 0 ? -1 : std::clamp(row, 0, count() - 1);
    if (clamped != m_highlighted) {
        m_highlighted = clamped;
        emit highlightedRowChanged();
    }
}

void ChannelListModel::stop() {
    m_stopped = true;
    m_askTimer.stop();
    if (m_book) {
        m_book->forget();
    }
}

void ChannelListModel::rowShown(int row) {
    if (m_stopped || row < 0 || row >= count()) {
        return;
    }
    m_shown.insert(row);
    if (m_book) {
        m_askTimer.start();
    }
}

void ChannelListModel::askShown() {
    if (m_stopped || !m_book || m_shown.isEmpty()) {
        return;
    }
    QList<int> rows(m_shown.cbegin(), m_shown.cend());
    std::sort(rows.begin(), rows.end());
    m_shown.clear();
    QStringList refs;
    for (const int row : std::as_const(rows)) {
        refs.append(m_channels.at(row).ref);
    }
    // Channels known or on their way already are not asked again.
    m_book->follow(m_profile, refs);
}

void ChannelListModel::programmesChanged(const QSet<QString>& refs) {
    for (int row = 0; row < count(); ++row) {
        if (refs.contains(m_channels.at(row).ref)) {
            rowsChanged(row, row, {NowTitleRole, NowProgressRole, NextTitleRole, HasNowRole});
        }
    }
}

void ChannelListModel::rowsChanged(int first, int last, const QList<int>& roles) {
    if (first <= last && first >= 0) {
        emit dataChanged(index(first), index(last), roles);
    }
}

int ChannelListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant ChannelListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const PlayerChannel& channel = m_channels.at(index.row());
    switch (role) {
    case RefRole:
        return channel.ref;
    case Qt::DisplayRole:
    case NameRole:
        return channel.name;
    case LogoRole:
        return channel.logo;
    case NumberRole:
        // Never grouped: "1284", not "1,284".
        return Translations::locale().toString(index.row() + 1);
    case CurrentRole:
        return index.row() == m_current;
    case NowTitleRole:
    case NowProgressRole:
    case NextTitleRole:
    case HasNowRole: {
        const int bookRole = NowNextBook::NowTitleRole + (role - NowTitleRole);
        if (!m_book) {
            return role == NowProgressRole ? QVariant(-1.0)
                   : role == HasNowRole    ? QVariant(false)
                                           : QVariant(QString());
        }
        return m_book->value(channel.ref, bookRole);
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelListModel::roleNames() const {
    return {{RefRole, "ref"},
            {NameRole, "name"},
            {LogoRole, "logo"},
            {NumberRole, "number"},
            {CurrentRole, "current"},
            {NowTitleRole, "nowTitle"},
            {NowProgressRole, "nowProgress"},
            {NextTitleRole, "nextTitle"},
            {HasNowRole, "hasNow"}};
}

} // namespace solvane

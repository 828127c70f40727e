#include "features/live_tv/NowNextBook.h"

#include "lib/core/util/Async.h"
#include "lib/services/ContentRepository.h"

#include <QPointer>
#include <QTimer>

namespace solvane {

QHash<int, QByteArray> NowNextBook::roleNames() {
    return {{NowTitleRole, "nowTitle"},
            {NowProgressRole, "nowProgress"},
            {NextTitleRole, "nextTitle"},
            {HasNowRole, "hasNow"}};
}

NowNextBook::NowNextBook(ContentRepository* content, Clock clock, std::chrono::milliseconds tick,
                         QObject* parent)
    : NowNextBook(
          [content](QString profile, QStringList refs) {
              return content->nowNext(std::move(profile), std::move(refs));
          },
          std::move(clock), tick, parent) {}

NowNextBook::NowNextBook(Fetch fetch, Clock clock, std::chrono::milliseconds tick, QObject* parent)
    : QObject(parent), m_fetch(std::move(fetch)), m_clock(std::move(clock)), m_timer(new QTimer(this)) {
    m_timer->setInterval(tick);
    connect(m_timer, &QTimer::timeout, this, &NowNextBook::tick);
}

void NowNextBook::follow(const QString& profile, const QStringList& refs) {
    runDetached(this, load(profile, refs), "Loading now and next");
}

QCoro::Task<> NowNextBook::load(QString profile, QStringList refs) {
    if (profile != m_profile) {
        forget();
        m_profile = profile;
    }
    QStringList unknown;
    for (const QString& ref : std::as_const(refs)) {
        if (!m_entries.contains(ref)) {
            unknown.append(ref);
        }
    }
    co_await ask(std::move(profile), std::move(unknown));
}

QCoro::Task<> NowNextBook::refresh(QString profile, QStringList refs) {
    if (profile != m_profile) {
        co_await load(std::move(profile), std::move(refs));
    } else {
        co_await ask(std::move(profile), std::move(refs));
    }
}

QCoro::Task<> NowNextBook::ask(QString profile, QStringList refs) {
    QStringList asked;
    for (const QString& ref : std::as_const(refs)) {
        if (!m_asking.contains(ref) && !asked.contains(ref)) {
            asked.append(ref);
        }
    }
    if (asked.isEmpty() || profile.isEmpty()) {
        co_return;
    }
    for (const QString& ref : std::as_const(asked)) {
        m_asking.insert(ref);
    }
    if (!m_timer->isActive()) {
        m_timer->start();
    }
    QPointer<NowNextBook> self(this);
    const int generation = m_generation;
    std::optional<QList<NowNextModel>> answer;
    try {
        answer = co_await m_fetch(profile, asked);
    } catch (...) {
        reportUnhandled("Loading now and next", std::current_exception());
    }
    if (!self || generation != m_generation) {
        co_return;
    }
    for (const QString& ref : std::as_const(asked)) {
        m_asking.remove(ref);
    }
    if (!answer) {
        co_return;
    }
    const QDateTime time = now();
    QSet<QString> changedRefs;
    for (qsizetype i = 0; i < answer->size() && i < asked.size(); ++i) {
        NowNextModel entry = answer->at(i);
        // The answer is in the order asked; its own name of the channel is only a check.
        const QString ref = asked.contains(entry.channel) ? entry.channel : asked.at(i);
        // A programme already over by our clock is not shown, nor asked about again.
        entry.rollOverAt(time);
        m_entries.insert(ref, std::move(entry));
        changedRefs.insert(ref);
    }
    emit changed(changedRefs);
}

void NowNextBook::forget() {
    ++m_generation;
    m_profile.clear();
    m_entries.clear();
    m_asking.clear();
    m_timer->stop();
}

void NowNextBook::tick() {
    const QDateTime time = now();
    QSet<QString> moved;
    QStringList due;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it.value().rollOverAt(time)) {
            moved.insert(it.key());
            if (!m_asking.contains(it.key())) {
                due.append(it.key());
            }
        }
    }
    if (!moved.isEmpty()) {
        emit changed(moved);
    }
    emit ticked();
    if (!due.isEmpty()) {
        // Asked again for what follows; until the answer comes the rows show what is known.
        runDetached(this, ask(m_profile, due), "Loading now and next");
    }
}

QVariant NowNextBook::value(const QString& ref, int role) const {
    const auto it = m_entries.constFind(ref);
    if (it == m_entries.cend()) {
        return role == NowProgressRole ? QVariant(-1.0)
               : role == HasNowRole    ? QVariant(false)
                                       : QVariant(QString());
    }
    switch (role) {
    case NowTitleRole:
        return it->now ? it->now->title : QString();
    case NowProgressRole:
        return it->now ? it->now->progressAt(now()) : -1.0;
    case NextTitleRole:
        return it->next ? it->next->title : QString();
    case HasNowRole:
        return it->now.has_value();
    default:
        return {};
    }
}

const NowNextModel* NowNextBook::entry(const QString& ref) const {
    const auto it = m_entries.constFind(ref);
    return it == m_entries.cend() ? nullptr : &*it;
}

} // namespace solvane

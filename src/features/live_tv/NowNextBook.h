#pragma once

#include "lib/core/models/GuideModels.h"
#include "lib/core/util/Clock.h"
#include "ui/screen/browse/RecordListModel.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

class QTimer;

namespace solvane {

class ContentRepository;

// The programme now and next of the channels a screen lists, kept up to date as time passes:
// each tick moves the progress bars, and a channel whose programme has ended shows the next
// one at once and is asked again (for its new next). A failed request leaves its channels
// without a programme; nothing else depends on it.
class NowNextBook : public QObject {
    Q_OBJECT
public:
    // Roles of a channel row (RecordListModel annotations).
    enum Role {
        NowTitleRole = FirstAnnotationRole,
        NowProgressRole, // 0 to 1; -1 without a programme now
        NextTitleRole,
        HasNowRole,
    };
    static QHash<int, QByteArray> roleNames();

    // How the programmes of some channels of a profile are asked for.
    using Fetch = std::function<QCoro::Task<QList<NowNextModel>>(QString profile, QStringList refs)>;

    NowNextBook(ContentRepository* content, Clock clock, std::chrono::milliseconds tick,
                QObject* parent = nullptr);
    NowNextBook(Fetch fetch, Clock clock, std::chrono::milliseconds tick, QObject* parent = nullptr);

    // Asks for the channels of `profile` not known or asked yet, in one request.
    void follow(const QString& profile, const QStringList& refs);
    // The same, awaitable for tests.
    QCoro::Task<> load(QString profile, QStringList refs);
    // Asks again for these channels, known ones too (a pull to refresh); what they show stays
    // until the answer comes.
    QCoro::Task<> refresh(QString profile, QStringList refs);
    // Another profile: what is known goes, and answers still on their way are dropped.
    void forget();
    // What the timer runs: the progress moves, ended programmes give way to the next.
    void tick();

    QVariant value(const QString& ref, int role) const;
    const NowNextModel* entry(const QString& ref) const;
    bool isAsking(const QString& ref) const { return m_asking.contains(ref); }

signals:
    // The programmes of these channels changed.
    void changed(const QSet<QString>& refs);
    // Time moved: every progress bar may have.
    void ticked();

private:
    QDateTime now() const { return nowFrom(m_clock); }
    // Asks for exactly these channels, but for those already on their way.
    QCoro::Task<> ask(QString profile, QStringList refs);

    Fetch m_fetch;
    Clock m_clock;
    QTimer* m_timer;
    QString m_profile;
    int m_generation = 0;
    QHash<QString, NowNextModel> m_entries;
    QSet<QString> m_asking;
};

} // namespace solvane

#pragma once

#include "features/profiles/ProfileListModel.h"
#include "ui/screen/ScreenController.h"

#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace solvane {

// The user's IPTV profiles as the service knows them, one card each. The list is queried
// when the screen opens and again whenever it is invalidated (after an action, or when the
// add profile page above it closes); while it reloads the previous content stays, and only
// the first query shows the loading view. Refresh of a file profile sends the file again when
// it changed on disk, and asks for it when it is no longer there.
class ProfilesController : public solvane::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY stateChanged)
    Q_PROPERTY(QAbstractItemModel* profiles READ profiles CONSTANT)
public:
    enum State { Loading, Data, Error };
    Q_ENUM(State)

    // What a refresh that the service accepted says.
    static QString refreshingText();

    explicit ProfilesController(QObject* parent = nullptr);
    explicit ProfilesController(ServiceContainer* container, QObject* parent = nullptr);

    State state() const { return m_state; }
    QString errorText() const { return m_errorText; }
    bool empty() const { return m_model->rowCount() == 0; }
    ProfileListModel* profiles() const { return m_model; }
    bool reloading() const { return m_pending > 0; }

    // Queries the list for the first time; called by the view once it is shown.
    Q_INVOKABLE void start();
    // Queries the list again (the error view's retry, and after every change).
    Q_INVOKABLE void invalidate();

    Q_INVOKABLE void addProfile();
    Q_INVOKABLE void edit(const QString& uuid);
    Q_INVOKABLE void open(const QString& uuid);
    Q_INVOKABLE void refresh(const QString& uuid);
    Q_INVOKABLE void setDefault(const QString& uuid);
    Q_INVOKABLE void remove(const QString& uuid);

    // The steps behind the invokables, awaitable for tests.
    QCoro::Task<> loadProfiles();
    QCoro::Task<> refreshProfile(QString uuid);
    QCoro::Task<> makeDefault(QString uuid);
    QCoro::Task<> removeProfile(QString uuid);

    static DialogRequest* deleteConfirmation(const QString& profileName);
    // A file profile's playlist is gone from where it was: choose it again (accepted), or
    // import the service's copy.
    static DialogRequest* lostFileQuestion(const QString& fileName);

signals:
    void stateChanged();

private:
    // Pushes the form; however it closes, the list is queried again.
    void pushForm(const QString& location, const QVariant& extra);
    void fail(const std::exception_ptr& error, const char* action);

    ProfileListModel* m_model;
    State m_state = Loading;
    QString m_errorText;
    // While an import runs the list is asked again now and then, so its card shows how it goes.
    QTimer m_importPoll;
    int m_generation = 0;
    int m_pending = 0;
    bool m_started = false;
};

} // namespace solvane

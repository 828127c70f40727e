#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace solvane {

class DialogRequest;
class Router;
struct PlayerArgs;
class ServiceContainer;

// What every screen's controller has in common: the services it works with, and the two
// ways it speaks to the user besides its own state. A transient message goes to the one
// message bar of the window; a dialog or sheet is described by a DialogRequest and shown by
// the view's ScreenHost, which reports the answer back.
//
// A controller lives exactly as long as its page, so "the screen is still shown" means
// "the controller is alive": a coroutine keeps a QPointer to its controller and checks it
// after every co_await.
class ScreenController : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
public:
    // QML creates controllers without arguments; they then take the process's container.
    explicit ScreenController(QObject* parent = nullptr);
    // Tests hand in their own container. A screen that reaches the program through a
    // narrower interface of its own (the player) works without one.
    explicit ScreenController(ServiceContainer* container, QObject* parent = nullptr);

    // Null only for screens built without a container.
    ServiceContainer* container() const { return m_container; }
    Router* router() const;

    // Opens the player over this screen on `args`: the one way any screen starts playback.
    // A movie or an episode given no start point starts at its latest known position, once
    // that is looked up (this device's copy first, then the service's).
    void openPlayer(const PlayerArgs& args);
    // The same, for code that holds only the router (a dropped file, a list of channels).
    static void openPlayer(Router* router, const PlayerArgs& args);

    // Shows `text` in the window's message bar (dropped when the screen has closed).
    void showMessage(const QString& text);

    // Shows the dialog described by `request` without waiting for it (a progress dialog that
    // the code closes itself with reject()). The request becomes a child of this controller.
    void present(DialogRequest* request);

    // Shows the dialog described by `request` and completes with its answer: true when
    // accepted, false when refused, dismissed or closed from code. The request becomes a
    // child of this controller; the view releases it once its dialog has gone. A screen that
    // closes while its dialog is open never resumes the caller.
    QCoro::Task<bool> ask(DialogRequest* request);

    // The lookup behind openPlayer(), awaitable for tests.
    QCoro::Task<> openPlayerResuming(PlayerArgs args);

signals:
    void messageRequested(const QString& text);
    void dialogRequested(solvane::DialogRequest* request);

protected:
    // Called after the language changed: a controller that keeps a translated text
    // (a status line, a label it composed) computes it again and announces it. Texts the
    // view writes with qsTr() follow by themselves.
    virtual void retranslate() {}

private:
    static bool resumesOnItsOwn(const PlayerArgs& args);

    ServiceContainer* m_container;
};

} // namespace solvane

#pragma once

#include "ui/screen/ScreenController.h"

#include <QQmlParserStatus>

#include <functional>
#include <optional>

namespace solvane {

class ObservableString;

// A screen that shows the active profile's content (the browsing tabs, the home tab, search).
// It takes over the active profile once its first frame is up, not while QML is still
// building the page, then follows every change: the old profile's state goes at once, so
// nothing of it stays tappable, and the new one's is loaded. Answers that arrive for a
// profile that is no longer the screen's are dropped (stillFor(), isProfile()).
class ProfileScreenController : public solvane::ScreenController, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY profileChanged)
    Q_PROPERTY(QString profile READ profile NOTIFY profileChanged)
public:
    explicit ProfileScreenController(ServiceContainer* container, QObject* parent = nullptr);
    ~ProfileScreenController() override;

    bool hasProfile() const { return m_profile.has_value(); }
    QString profile() const { return m_profile.value_or(QString()); }
    // Whether the screen has taken over the active profile yet.
    bool started() const { return m_started; }

    // Whether `uuid` is still the screen's profile: an answer asked for it may be applied.
    bool isProfile(const QString& uuid) const { return m_profile == uuid; }
    // The same check as a predicate that outlives the screen (false once it has gone), for
    // models that apply answers themselves.
    std::function<bool()> stillFor(const QString& uuid) const;

    void classBegin() override {}
    // Starts after the first frame, as a tab that appears.
    void componentComplete() override;

    // Takes over the active profile and follows every change from then on; once only.
    Q_INVOKABLE void start();
    // The "no profile" view's way to the profiles.
    Q_INVOKABLE void manageProfiles();

    // Makes `uuid` (none: no profile) the screen's profile; nothing when it already is.
    void applyProfile(const std::optional<QString>& uuid);

signals:
    void profileChanged();

protected:
    // Called on every change of profile, with profile() already the new one (or none):
    // first resetForProfile() drops what belonged to the old one, then profileChanged() is
    // emitted, then loadForProfile() asks for the new one's content.
    virtual void resetForProfile() = 0;
    virtual void loadForProfile() {}

    // Written only by applyProfile(); subclasses read it.
    std::optional<QString> m_profile;

private:
    QPointer<ObservableString> m_activeProfile;
    bool m_initialised = false;
    bool m_started = false;
};

} // namespace solvane

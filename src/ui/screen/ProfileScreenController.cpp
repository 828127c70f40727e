#include "ui/screen/ProfileScreenController.h"

#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QTimer>

namespace solvane {

namespace {
std::optional<QString> profileFrom(const QString& value) {
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}
} // namespace

ProfileScreenController::ProfileScreenController(ServiceContainer* container, QObject* parent)
    : ScreenController(container, parent), m_activeProfile(container->activeProfileProvider()) {
    connect(m_activeProfile, &ObservableString::valueChanged, this, [this](const QString& value) {
        if (m_started) {
            applyProfile(profileFrom(value));
        }
    });
}

ProfileScreenController::~ProfileScreenController() = default;

std::function<bool()> ProfileScreenController::stillFor(const QString& uuid) const {
    return [self = QPointer<const ProfileScreenController>(this), uuid] {
        return self && self->isProfile(uuid);
    };
}

void ProfileScreenController::componentComplete() {
    QTimer::singleShot(0, this, &ProfileScreenController::start);
}

void ProfileScreenController::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    applyProfile(profileFrom(m_activeProfile ? m_activeProfile->value() : QString()));
}

void ProfileScreenController::manageProfiles() {
    router()->push(QStringLiteral("/profiles"));
}

void ProfileScreenController::applyProfile(const std::optional<QString>& uuid) {
    if (m_initialised && uuid == m_profile) {
        return;
    }
    m_initialised = true;
    m_profile = uuid;
    resetForProfile();
    emit profileChanged();
    loadForProfile();
}

} // namespace solvane

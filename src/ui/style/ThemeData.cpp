#include "ui/style/ThemeData.h"

#include "lib/core/localization/Translations.h"
#include "ui/style/ThemeController.h"

#include <QVariantAnimation>
#include <QVariantMap>

namespace solvane {

namespace {

QVariantList colourList(const QList<QColor>& colours) {
    QVariantList out;
    for (const QColor& c : colours) {
        out.append(QVariant::fromValue(c));
    }
    return out;
}

} // namespace

ThemeData::ThemeData(ThemeController* controller, int animationMs, QObject* parent)
    : QObject(parent), m_controller(controller) {
    m_style = controller ? controller->theme() : byKey(AppThemeKey::midnight);
    m_backdrop = backdropFor(m_style);
    m_target = toThemeData(m_style);
    m_current = m_target;
    m_from = m_target;

    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(qMax(0, animationMs));
    m_animation->setEasingCurve(QEasingCurve::Linear);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyStep(value.toReal()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] { applyStep(1.0); });

    if (controller) {
        connect(controller, &ThemeController::stateChanged, this, &ThemeData::follow);
    }
    connect(this, &ThemeData::styleChanged, this, &ThemeData::textsChanged);
    Translations::onChange(this, [this] {
        emit textsChanged();
        emit catalogueChanged();
    });
}

ThemeData::~ThemeData() = default;

bool ThemeData::isAnimating() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void ThemeData::follow() {
    if (!m_controller) {
        return;
    }
    const SvTheme next = m_controller->theme();
    if (!(next == m_style)) {
        m_style = next;
        m_backdrop = backdropFor(next);
        emit styleChanged();
    }
    const ThemePalette target = toThemeData(next);
    if (target == m_target) {
        return;
    }
    m_animation->stop();
    m_from = m_current;
    m_target = target;
    if (m_animation->duration() == 0) {
        applyStep(1.0);
        return;
    }
    m_animation->start();
}

void ThemeData::applyStep(qreal t) {
    m_current = lerpPalette(m_from, m_target, t);
    emit paletteChanged();
}

QVariantList ThemeData::gradient() const {
    return colourList(m_style.gradient);
}

QVariantList ThemeData::meshBlobs() const {
    QVariantList out;
    for (const auto& blob : m_backdrop.blobs) {
        out.append(QVariantMap{{QStringLiteral("color"), QVariant::fromValue(blob.colour)},
                               {QStringLiteral("left"), blob.left},
                               {QStringLiteral("top"), blob.top},
                               {QStringLiteral("diameter"), blob.diameter}});
    }
    return out;
}

QVariantList ThemeData::catalogue() {
    QVariantList out;
    for (const SvTheme& t : themeCatalogue()) {
        out.append(QVariantMap{
            {QStringLiteral("key"), themeKeyName(t.key)},
            {QStringLiteral("name"), t.displayName()},
            {QStringLiteral("tagline"), t.displayTagline()},
            {QStringLiteral("accent"), QVariant::fromValue(t.accent)},
            {QStringLiteral("background"), QVariant::fromValue(t.background)},
            {QStringLiteral("surface"), QVariant::fromValue(t.surface)},
            {QStringLiteral("card"), QVariant::fromValue(t.card)},
            {QStringLiteral("gradient"), colourList(t.gradient)},
            {QStringLiteral("brightness"), t.isDark() ? QStringLiteral("dark") : QStringLiteral("light")},
            {QStringLiteral("radius"), t.radius},
            {QStringLiteral("cardStyle"), cardStyleName(t.cardStyle)},
            {QStringLiteral("bgStyle"), bgStyleName(t.bgStyle)},
        });
    }
    return out;
}

} // namespace solvane

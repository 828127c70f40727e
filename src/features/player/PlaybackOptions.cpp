#include "features/player/PlaybackOptions.h"

#include "lib/core/localization/Translations.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <cmath>

namespace solvane {

const QList<double>& PlaybackOptions::speeds() {
    static const QList<double> offered{0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
    return offered;
}

void PlaybackOptions::attach(MediaPlayerEngine* engine) {
    m_engine = engine;
}

void PlaybackOptions::setSpeed(double factor) {
    const auto offered = std::find_if(speeds().cbegin(), speeds().cend(),
                                      [&](double s) { return std::abs(s - factor) < 0.001; });
    if (!m_speedAllowed || offered == speeds().cend() || *offered == m_speed) {
        return;
    }
    m_speed = *offered;
    if (m_engine) {
        m_engine->setSpeed(m_speed);
    }
    emit changed();
}

QString PlaybackOptions::speedText(double factor) {
    return Translations::locale().toString(factor) + QChar(u'\u00D7');
}

void PlaybackOptions::setPictureShape(PictureShape shape) {
    if (shape == m_shape) {
        return;
    }
    m_shape = shape;
    if (m_engine) {
        m_engine->setPictureShape(shape);
    }
    emit changed();
}

QString PlaybackOptions::shapeText(PictureShape shape) {
    const QLocale locale = Translations::locale();
    switch (shape) {
    case PictureShape::Fit:
        //: The picture shown whole, at its own shape.
        return QCoreApplication::translate("PlayerController", "Fit");
    case PictureShape::Fill:
        //: The picture enlarged until it covers the player, its edges cut off.
        return QCoreApplication::translate("PlayerController", "Fill");
    case PictureShape::Wide:
        return locale.toString(16) + QLatin1Char(':') + locale.toString(9);
    case PictureShape::Standard:
        return locale.toString(4) + QLatin1Char(':') + locale.toString(3);
    }
    return {};
}

QVariantList PlaybackOptions::speedChoices() {
    QVariantList out;
    for (const double s : speeds()) {
        //: The normal playback speed in the speed menu.
        const QString label =
            s == 1.0 ? QCoreApplication::translate("PlayerController", "Normal") : speedText(s);
        out.push_back(QVariantMap{{QStringLiteral("value"), s}, {QStringLiteral("label"), label}});
    }
    return out;
}

QVariantList PlaybackOptions::shapeChoices() {
    QVariantList out;
    for (const PictureShape shape :
         {PictureShape::Fit, PictureShape::Fill, PictureShape::Wide, PictureShape::Standard}) {
        out.push_back(
            QVariantMap{{QStringLiteral("value"), int(shape)}, {QStringLiteral("label"), shapeText(shape)}});
    }
    return out;
}

} // namespace solvane

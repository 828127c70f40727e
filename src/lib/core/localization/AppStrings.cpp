#include "lib/core/localization/AppStrings.h"

#include <QStringList>

#include <utility>

namespace solvane {

namespace {

struct Entry {
    const char* key;
    const char* en;
    const char* ar;
};

// Keys are lower-case words joined by underscores; both languages hold every key.
constexpr Entry kTable[] = {
    {"app_name", "Solvane", "سولفان"},
    {"welcome", "Welcome to Solvane", "مرحباً بك في سولفان"},
    {"scan_with_phone", "Scan with phone", "امسح بالهاتف"},
    {"enter_code", "Enter code", "أدخل الرمز"},
    {"xtream_codes", "Xtream Codes", "Xtream Codes"},
    {"m3u", "M3U", "M3U"},
    {"home", "Home", "الرئيسية"},
    {"live_tv", "Live TV", "البث المباشر"},
    {"movies", "Movies", "أفلام"},
    {"series", "Series", "مسلسلات"},
    {"settings", "Settings", "الإعدادات"},
    {"search", "Search", "بحث"},
    {"favorites", "Favorites", "المفضلة"},
    {"continue_watching", "Continue Watching", "متابعة المشاهدة"},
    {"recently_played", "Recently Played", "شغّلت مؤخراً"},
    {"my_profiles", "My IPTV Profiles", "ملفات IPTV الخاصة بي"},
    {"add_profile", "Add IPTV Profile", "إضافة ملف IPTV"},
    {"profile_name", "Profile Name", "اسم الملف"},
    {"server_url", "Server URL", "رابط الخادم"},
    {"username", "Username", "اسم المستخدم"},
    {"password", "Password", "كلمة المرور"},
    {"m3u_url", "M3U URL", "رابط M3U"},
    {"open", "Open", "فتح"},
    {"edit", "Edit", "تعديل"},
    {"refresh", "Refresh", "تحديث"},
    {"delete", "Delete", "حذف"},
    {"set_default", "Set Default", "تعيين افتراضي"},
    {"check_updates", "Check for updates", "التحقق من التحديثات"},
    {"up_to_date", "You are on the latest version.", "أنت تستخدم أحدث إصدار."},
    {"update_available", "Update available", "يتوفر تحديث"},
    {"update_now", "Update now", "حدّث الآن"},
    {"later", "Later", "لاحقاً"},
    {"maintenance", "Solvane is temporarily under maintenance.", "سولفان قيد الصيانة مؤقتاً."},
    {"retry", "Retry", "إعادة المحاولة"},
    {"local_media", "Local Media", "الوسائط المحلية"},
    {"themes", "Themes", "السمات"},
    {"language", "Language", "اللغة"},
    {"account", "Account", "الحساب"},
    {"sign_in", "Sign in", "تسجيل الدخول"},
    {"sign_out", "Sign out", "تسجيل الخروج"},
};

using Table = QHash<QString, QHash<QString, QString>>;

const Table& table() {
    static const Table t = [] {
        Table out;
        for (const Entry& e : kTable) {
            out[QStringLiteral("en")].insert(QString::fromUtf8(e.key), QString::fromUtf8(e.en));
            out[QStringLiteral("ar")].insert(QString::fromUtf8(e.key), QString::fromUtf8(e.ar));
        }
        return out;
    }();
    return t;
}

// QLocale maps deprecated codes to the current language ("iw" parses as Hebrew), so the
// code of its language is the replaced one.
QString languageCode(const QLocale& locale) {
    if (locale.language() == QLocale::C) {
        return QStringLiteral("en");
    }
    return QLocale::languageToCode(locale.language());
}

} // namespace

AppStrings::AppStrings(const QLocale& locale, QObject* parent)
    : QObject(parent), m_locale(locale), m_language(languageCode(locale)) {
    m_locale.setNumberOptions(QLocale::OmitGroupSeparator);
}

QString AppStrings::number(const QVariant& value) const {
    bool ok = false;
    const qlonglong whole = value.toLongLong(&ok);
    if (!ok) {
        return value.toString();
    }
    return m_locale.toString(whole);
}

QString AppStrings::decimal(double value, int decimals) const {
    return m_locale.toString(value, 'f', decimals);
}

QString AppStrings::t(const QString& key) const {
    const Table& all = table();
    const auto& english = all[QStringLiteral("en")];
    const auto it = all.constFind(m_language);
    const auto& map = it != all.constEnd() ? *it : english;
    if (const auto found = map.constFind(key); found != map.constEnd()) {
        return *found;
    }
    if (const auto found = english.constFind(key); found != english.constEnd()) {
        return *found;
    }
    return key;
}

bool AppStrings::isRightToLeft() const {
    return m_language == QLatin1String("ar");
}

bool AppStrings::isSupported(const QLocale& locale) {
    return table().contains(languageCode(locale));
}

QStringList AppStrings::supportedLanguages() {
    return {QStringLiteral("en"), QStringLiteral("ar")};
}

QString AppStrings::resolveLanguage(const std::optional<QString>& chosen, const QLocale& system) {
    if (chosen && !chosen->isEmpty()) {
        const QLocale wanted(*chosen);
        if (isSupported(wanted)) {
            return languageCode(wanted);
        }
    }
    if (isSupported(system)) {
        return languageCode(system);
    }
    return QStringLiteral("en");
}

QStringList AppStrings::keys() {
    QStringList out;
    for (const Entry& e : kTable) {
        out.append(QString::fromUtf8(e.key));
    }
    return out;
}

} // namespace solvane

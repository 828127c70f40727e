// Every icon the program names is found in the fallback icon theme, and nothing draws a
// symbol character as an icon (those depend on the fonts a system happens to have).

#include "ui/style/IconTheme.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

using namespace solvane;

namespace {

const QString kSources = QStringLiteral(SOLVANE_SOURCE_DIR);

// The player's QML is being rebuilt elsewhere; it comes under the test once it has landed.
bool skipped(const QString& path) {
    return path.contains(QLatin1String("/src/features/player/"));
}

QStringList filesUnder(const QStringList& roots, const QStringList& patterns) {
    QStringList out;
    for (const QString& root : roots) {
        QDirIterator it(kSources + root, patterns, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!skipped(path)) {
                out.append(path);
            }
        }
    }
    out.sort();
    return out;
}

QString read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(path));
    }
    return QString::fromUtf8(file.readAll());
}

QStringList literalsIn(const QString& expression) {
    static const QRegularExpression literal(QStringLiteral("\"([^\"\\\\]*)\""));
    QStringList out;
    for (auto it = literal.globalMatch(expression); it.hasNext();) {
        const QString value = it.next().captured(1);
        if (!value.isEmpty()) {
            out.append(value);
        }
    }
    return out;
}

// Icon names in QML: string literals given to a property that takes one (iconName, icon,
// icon.name, fallbackIcon, emptyIcon, trailingIconName), and `name` directly inside an
// SvIcon. Names computed elsewhere (a model role) come from C++, collected below.
// Each name maps to the first place it was found.
QMap<QString, QString> qmlIconNames(const QString& path) {
    static const QRegularExpression property(QStringLiteral(
        "(?:^|[\\s{;,])(iconName|icon|icon\\.name|fallbackIcon|emptyIcon|trailingIconName)\\s*:\\s*(.*)$"));
    static const QRegularExpression nameProperty(QStringLiteral("^\\s*name\\s*:\\s*(.*)$"));
    static const QRegularExpression opensSvIcon(QStringLiteral("\\bSvIcon\\s*$"));
    QMap<QString, QString> out;
    const QStringList lines = read(path).split(QLatin1Char('\n'));
    // Brace depth of each open SvIcon block, innermost last.
    QList<int> svIconDepths;
    int depth = 0;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        const int comment = line.indexOf(QLatin1String("//"));
        if (comment >= 0 && !line.left(comment).contains(QLatin1Char('"'))) {
            line.truncate(comment);
        }
        const QString where = QStringLiteral("%1:%2").arg(path.mid(kSources.size() + 1)).arg(i + 1);
        if (const auto m = property.match(line); m.hasMatch()) {
            // Up to the next property on a one-line object.
            for (const QString& name : literalsIn(m.captured(2).section(QLatin1Char(';'), 0, 0))) {
                out.insert(name, where);
            }
        }
        if (!svIconDepths.isEmpty() && svIconDepths.last() == depth) {
            if (const auto m = nameProperty.match(line); m.hasMatch()) {
                for (const QString& name : literalsIn(m.captured(1))) {
                    out.insert(name, where);
                }
            }
        }
        for (int c = 0; c < line.size(); ++c) {
            if (line.at(c) == QLatin1Char('{')) {
                ++depth;
                if (opensSvIcon.match(line.left(c)).hasMatch()) {
                    svIconDepths.append(depth);
                }
            } else if (line.at(c) == QLatin1Char('}')) {
                if (!svIconDepths.isEmpty() && svIconDepths.last() == depth) {
                    svIconDepths.removeLast();
                }
                --depth;
            }
        }
    }
    return out;
}

QMap<QString, QString> cppIconNames(const QString& path) {
    static const QRegularExpression marked(QStringLiteral("SV_ICON\\(\"([^\"]+)\"\\)"));
    QMap<QString, QString> out;
    const QStringList lines = read(path).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        for (auto it = marked.globalMatch(lines.at(i)); it.hasNext();) {
            out.insert(it.next().captured(1),
                       QStringLiteral("%1:%2").arg(path.mid(kSources.size() + 1)).arg(i + 1));
        }
    }
    return out;
}

// Characters that are pictures rather than letters: arrows, technical and geometric shapes,
// the symbol and dingbat blocks, the pictographs, and the single angle quotes used as chevrons.
bool isSymbol(char32_t c) {
    return (c >= 0x2190 && c <= 0x2BFF) || (c >= 0x1F300 && c <= 0x1FAFF) || c == 0x2039 || c == 0x203A;
}

} // namespace

class IconsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        useIconTheme();
        // Only the fallback theme counts: the desktop's own may hold more names than the one
        // the program depends on.
        QIcon::setThemeName(QString::fromLatin1(kFallbackIconTheme));
        QIcon::setFallbackThemeName(QString());
        QVERIFY2(QIcon::hasThemeIcon(QStringLiteral("go-home")),
                 qPrintable(QStringLiteral("no %1 theme on %2")
                                .arg(QLatin1String(kFallbackIconTheme),
                                     QIcon::themeSearchPaths().join(QLatin1String(", ")))));
    }

    void everyNamedIconIsInTheTheme() {
        QMap<QString, QString> names;
        for (const QString& path :
             filesUnder({QStringLiteral("/src"), QStringLiteral("/tools")}, {QStringLiteral("*.qml")})) {
            names.insert(qmlIconNames(path));
        }
        for (const QString& path :
             filesUnder({QStringLiteral("/src")}, {QStringLiteral("*.cpp"), QStringLiteral("*.h")})) {
            names.insert(cppIconNames(path));
        }
        // The collection itself works: the shell's own icons are among the names.
        QVERIFY(names.contains(QStringLiteral("edit-find-symbolic")));
        QVERIFY(names.contains(QStringLiteral("go-home-symbolic")));
        QStringList missing;
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            if (!QIcon::hasThemeIcon(it.key())) {
                missing << QStringLiteral("%1 (%2)").arg(it.key(), it.value());
            }
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("not in %1: %2")
                                .arg(QLatin1String(kFallbackIconTheme), missing.join(QLatin1String(", ")))));
    }

    // A symbol written into a view, directly or as a \u escape.
    void noSymbolCharacters() {
        static const QRegularExpression escape(QStringLiteral("\\\\u([0-9A-Fa-f]{4})"));
        QStringList found;
        for (const QString& path :
             filesUnder({QStringLiteral("/src"), QStringLiteral("/tools")}, {QStringLiteral("*.qml")})) {
            const QStringList lines = read(path).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                const QString& line = lines.at(i);
                bool symbol = false;
                for (char32_t c : line.toUcs4()) {
                    symbol = symbol || isSymbol(c);
                }
                for (auto it = escape.globalMatch(line); it.hasNext();) {
                    symbol = symbol || isSymbol(it.next().captured(1).toUInt(nullptr, 16));
                }
                if (symbol) {
                    found << QStringLiteral("%1:%2: %3")
                                 .arg(path.mid(kSources.size() + 1))
                                 .arg(i + 1)
                                 .arg(line.trimmed());
                }
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char** argv) {
    // Icon lookup needs a GUI application, not a display: the offscreen platform, which adds
    // no icon folders of its own, also shows that the program's search path suffices.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    IconsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_icons.moc"

// Qt guesses whether a Text shows markup ("AutoText"), so a channel or profile named
// `<img src=...>` would load an image. Every Text, Label, TextEdit or TextArea in src/ whose
// text is not a fixed literal must say `textFormat: Text.PlainText`: names come from playlists
// and the service, and a text that is computed today may carry their data tomorrow. Controls
// (buttons, delegates, a ComboBox's list) label themselves with such a guessing Text, so with
// a computed text they must bring their own label.

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

namespace {

struct Finding {
    int line;
    QString binding;
};

// Removes comments, keeping strings and line breaks, so positions still map to lines.
QString withoutComments(const QString& source) {
    QString out;
    out.reserve(source.size());
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        if (c == u'"' || c == u'\'' || c == u'`') {
            const qsizetype start = i++;
            while (i < source.size() && source[i] != c) {
                i += source[i] == u'\\' ? 2 : 1;
            }
            out += source.mid(start, i - start + 1);
        } else if (source.mid(i, 2) == u"//") {
            while (i < source.size() && source[i] != u'\n') {
                ++i;
            }
            --i;
        } else if (source.mid(i, 2) == u"/*") {
            const qsizetype end = source.indexOf(u"*/", i + 2);
            const qsizetype stop = end < 0 ? source.size() : end + 2;
            out += QString(source.mid(i, stop - i).count(u'\n'), u'\n');
            i = stop - 1;
        } else {
            out += c;
        }
    }
    return out;
}

// The statements written directly in the block that opens at `open` (its own properties, not
// those of its children), with the offset where each starts.
QList<std::pair<qsizetype, QString>> ownStatements(const QString& source, qsizetype open) {
    QList<std::pair<qsizetype, QString>> statements;
    int braces = 1;
    int brackets = 0; // ( and [ keep a statement going across lines
    qsizetype start = open + 1;
    QString current;
    for (qsizetype i = open + 1; i < source.size() && braces > 0; ++i) {
        const QChar c = source[i];
        if (c == u'"' || c == u'\'' || c == u'`') {
            const qsizetype from = i++;
            while (i < source.size() && source[i] != c) {
                i += source[i] == u'\\' ? 2 : 1;
            }
            if (braces == 1) {
                current += source.mid(from, i - from + 1);
            }
            continue;
        }
        if (c == u'{') {
            ++braces;
        } else if (c == u'}') {
            --braces;
        } else if (c == u'(' || c == u'[') {
            ++brackets;
        } else if (c == u')' || c == u']') {
            --brackets;
        }
        const bool ends = braces == 0 || (braces == 1 && brackets == 0 && (c == u'\n' || c == u';'));
        if (ends) {
            if (!current.trimmed().isEmpty()) {
                statements.append({start, current.trimmed()});
            }
            current.clear();
            start = i + 1;
        } else if (braces == 1 && c != u'}') {
            current += c;
        } else if (braces == 2 && c == u'{') {
            current += c; // `text: { ... }` still starts a binding at this level
        }
    }
    return statements;
}

bool isLiteral(const QString& expression) {
    static const QString one =
        QStringLiteral("(qsTr\\s*\\(\\s*)?(\"([^\"\\\\]|\\\\.)*\"|'([^'\\\\]|\\\\.)*')\\s*\\)?");
    // A fixed text, or a choice between two fixed texts ("\u2665" or "\u2661").
    static const QRegularExpression literal(QStringLiteral("^(%1|[^?\"']+\\?\\s*%1\\s*:\\s*%1)$").arg(one));
    return literal.match(expression).hasMatch();
}

QList<Finding> unsafeTexts(const QString& rawSource) {
    // Text items, and the controls whose label is a Text of their own making: both guess
    // "markup" from the text, and the controls also drop every "&" as a shortcut marker.
    static const QRegularExpression element(QStringLiteral(
        R"((?<![\w.])(Text|Label|TextEdit|TextArea|Button|ToolButton|RoundButton|TabButton|ItemDelegate|CheckBox|RadioButton|Switch|CheckDelegate|RadioDelegate|SwitchDelegate|MenuItem|ComboBox)\s*\{)"));
    static const QRegularExpression binding(QStringLiteral(R"(^(\w+)\s*:\s*(.*)$)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression plain(QStringLiteral(R"(^Text\.PlainText$)"));

    const QString source = withoutComments(rawSource);
    QList<Finding> findings;
    for (auto it = element.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString kind = m.captured(1);
        QHash<QString, QString> bindings;
        for (const auto& [at, statement] : ownStatements(source, m.capturedEnd() - 1)) {
            if (const QRegularExpressionMatch b = binding.match(statement); b.hasMatch()) {
                bindings.insert(b.captured(1), b.captured(2).trimmed());
            }
        }
        const int line = int(source.left(m.capturedStart()).count(u'\n')) + 1;
        if (kind == u"ComboBox") {
            // Its list entries are the default delegate's labels.
            if (bindings.contains(QStringLiteral("model")) &&
                !bindings.contains(QStringLiteral("delegate"))) {
                findings.append({line, QStringLiteral("a ComboBox's list without its own delegate")});
            }
            continue;
        }
        const QString text = bindings.value(QStringLiteral("text"));
        if (text.isEmpty() || isLiteral(text)) {
            continue;
        }
        const bool textItem =
            kind == u"Text" || kind == u"Label" || kind == u"TextEdit" || kind == u"TextArea";
        const bool safe = textItem ? plain.match(bindings.value(QStringLiteral("textFormat"))).hasMatch()
                                   : bindings.contains(QStringLiteral("contentItem"));
        if (!safe) {
            findings.append({line, text});
        }
    }
    return findings;
}

} // namespace

class TestPlainText : public QObject {
    Q_OBJECT
private slots:
    // The scanner itself: what it must flag and what it must let pass.
    void scanner_data() {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<int>("flagged");
        QTest::newRow("bound, no format") << "Text { text: model.name }" << 1;
        QTest::newRow("bound, plain") << "Text {\n text: model.name\n textFormat: Text.PlainText\n}" << 0;
        QTest::newRow("bound, plain on one line")
            << "Label { text: p.name; textFormat: Text.PlainText }" << 0;
        QTest::newRow("bound, rich") << "Text { text: p.name; textFormat: Text.RichText }" << 1;
        QTest::newRow("literal") << "Text { text: \"No matches\" }" << 0;
        QTest::newRow("translated literal") << "Text { text: qsTr(\"Done\") }" << 0;
        QTest::newRow("literal joined to data") << "Text { text: \"Expires in \" + c.remaining }" << 1;
        QTest::newRow("format only on a child")
            << "Text {\n text: c.name\n Text { text: \"x\"; textFormat: Text.PlainText }\n}" << 1;
        QTest::newRow("multi-line binding") << "Text {\n text: f(a,\n  b)\n}" << 1;
        QTest::newRow("block binding") << "Text {\n text: {\n return c.name\n }\n}" << 1;
        QTest::newRow("nested in a delegate") << "ListView { delegate: Text { text: modelData } }" << 1;
        QTest::newRow("text edit") << "TextEdit { text: c.notes }" << 1;
        QTest::newRow("commented out") << "// Text { text: model.name }\nItem {}" << 0;
        QTest::newRow("other element") << "SvChip { text: model.name }" << 0;
        QTest::newRow("format constant, not an element") << "Item { property int f: Text.PlainText }" << 0;
        QTest::newRow("choice of literals") << "Text { text: on ? \"\\u2665\" : \"\\u2661\" }" << 0;
        QTest::newRow("button with data") << "Button { text: model.name }" << 1;
        QTest::newRow("button with its own label") << "ItemDelegate { text: model.name\n contentItem: Text { "
                                                      "text: parent.text; textFormat: Text.PlainText } }"
                                                   << 0;
        QTest::newRow("combo box list") << "ComboBox { model: categories; textRole: \"name\" }" << 1;
        QTest::newRow("combo box with a delegate")
            << "ComboBox { model: categories\n delegate: ItemDelegate { contentItem: Text { text: name; "
               "textFormat: Text.PlainText } } }"
            << 0;
    }
    void scanner() {
        QFETCH(QString, qml);
        QFETCH(int, flagged);
        QCOMPARE(unsafeTexts(qml).size(), flagged);
    }

    void everyQmlFileShowsDataAsPlainText() {
        QStringList problems;
        int files = 0;
        QDirIterator it(QStringLiteral(SOLVANE_SOURCE_DIR "/src"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            ++files;
            for (const Finding& f : unsafeTexts(QString::fromUtf8(file.readAll()))) {
                problems << QStringLiteral("%1:%2: text: %3")
                                .arg(path.mid(qsizetype(sizeof SOLVANE_SOURCE_DIR)))
                                .arg(f.line)
                                .arg(f.binding);
            }
        }
        QVERIFY2(files > 0, "no QML files found");
        QVERIFY2(problems.isEmpty(),
                 qPrintable(
                     QStringLiteral(
                         "Show these as plain text (`textFormat: Text.PlainText` on a Text; a control's own "
                         "contentItem or delegate with one):\n") +
                     problems.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestPlainText)
#include "tst_plain_text.moc"

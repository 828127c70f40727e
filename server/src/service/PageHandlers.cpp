// The few web pages the service serves outside the API base, on the public
// host: the operator's support, terms and privacy pages (their texts come from
// the configuration) and the pairing link a TV shows as a QR code.

#include "service/PageHandlers.h"

#include "store/Db.h"
#include "store/PairingStore.h"

#include <QDateTime>
#include <QRegularExpression>

namespace solvane::server {

namespace {

QString escapeHtml(QStringView s) {
    QString out;
    out.reserve(s.size() + s.size() / 8);
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            // Control characters have no place in a page; tabs and the like become spaces.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
                out += QLatin1Char(' ');
            } else {
                out += c;
            }
        }
    }
    return out;
}

// One line of operator text: escaped, with web and mail addresses as links
// (only http, https and mailto links are ever made).
QString lineToHtml(const QString& line) {
    static const QRegularExpression link(
        QStringLiteral(R"((https?://[^\s<>"']+)|([A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,}))"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype at = 0;
    auto it = link.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString target = m.captured(0);
        // Punctuation that ends a sentence is not part of the address.
        qsizetype trail = 0;
        while (trail < target.size() &&
               QStringLiteral(".,;:!?)]").contains(target.at(target.size() - 1 - trail))) {
            ++trail;
        }
        target.chop(trail);
        out += escapeHtml(QStringView(line).mid(at, m.capturedStart(0) - at));
        const bool mail = m.capturedLength(2) > 0;
        out += QStringLiteral("<a href=\"%1%2\">%3</a>")
                   .arg(mail ? QStringLiteral("mailto:") : QString(), escapeHtml(target), escapeHtml(target));
        at = m.capturedStart(0) + target.size();
    }
    out += escapeHtml(QStringView(line).mid(at));
    return out;
}

// Operator text to HTML: a blank line starts a paragraph, a line break stays a
// line break, a paragraph starting with "# " is a heading. Nothing the operator
// writes is taken as markup.
QString textToHtml(const QString& text) {
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    static const QRegularExpression blank(QStringLiteral("\\n[ \\t]*\\n"));
    QString out;
    for (const QString& raw : normalized.split(blank)) {
        const QString para = raw.trimmed();
        if (para.isEmpty()) {
            continue;
        }
        if (para.startsWith(QLatin1String("# "))) {
            out += QStringLiteral("<h2>%1</h2>\n").arg(lineToHtml(para.mid(2).simplified()));
            continue;
        }
        QStringList lines;
        for (const QString& l : para.split(QLatin1Char('\n'))) {
            lines << lineToHtml(l.trimmed());
        }
        out += QStringLiteral("<p>%1</p>\n").arg(lines.join(QStringLiteral("<br>\n")));
    }
    return out;
}

Response htmlPage(int status, const QString& operatorName, const QString& title, const QString& bodyHtml) {
    const QString site = operatorName.isEmpty() ? QStringLiteral("Solvane") : operatorName;
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                                  "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                                  "'none'; style-src 'unsafe-inline'; "
                                  "form-action 'self'; base-uri 'none'\">\n"
                                  "<meta name=\"referrer\" content=\"no-referrer\">\n");
    html += QStringLiteral("<title>%1 · %2</title>\n").arg(escapeHtml(title), escapeHtml(site));
    html += QStringLiteral(
        "<style>\n"
        ":root{color-scheme:light "
        "dark;--fg:#1d1d24;--dim:#5d5d6b;--bg:#f6f6fa;--card:#fff;--accent:#6c5ce7}\n"
        "@media (prefers-color-scheme:dark){:root{--fg:#ececf3;--dim:#a4a4b4;--bg:#101018;--card:#1a1a26}}\n"
        "body{margin:0;background:var(--bg);color:var(--fg);font:16px/1.55 system-ui,-apple-system,'Segoe "
        "UI',"
        "Roboto,sans-serif}\n"
        "main{max-width:680px;margin:0 auto;padding:32px 20px}\n"
        ".brand{color:var(--accent);font-weight:700;letter-spacing:.04em;text-transform:uppercase;font-size:"
        "13px}\n"
        "h1{font-size:28px;line-height:1.25;margin:.2em 0 .8em}h2{font-size:20px;margin:1.4em 0 .4em}\n"
        "a{color:var(--accent)}.dim{color:var(--dim)}\n"
        ".card{background:var(--card);border-radius:14px;padding:18px 20px;margin:18px 0}\n"
        ".button{display:inline-block;background:var(--accent);color:#fff;text-decoration:none;font-weight:"
        "700;"
        "padding:12px 22px;border-radius:12px;border:0;font-size:16px}\n"
        "input{font:inherit;font-size:22px;letter-spacing:.2em;text-transform:uppercase;padding:10px 12px;"
        "border-radius:10px;border:1px solid var(--dim);width:9em;background:var(--card);color:var(--fg)}\n"
        "footer{max-width:680px;margin:0 auto;padding:0 20px 32px;font-size:14px}\n"
        "</style>\n</head>\n<body>\n<main>\n");
    html +=
        QStringLiteral("<p class=\"brand\">%1</p>\n<h1>%2</h1>\n").arg(escapeHtml(site), escapeHtml(title));
    html += bodyHtml;
    html += QStringLiteral("</main>\n<footer class=\"dim\"><a href=\"/support\">Support</a> · <a "
                           "href=\"/terms\">Terms of Service</a>"
                           " · <a href=\"/privacy\">Privacy Policy</a></footer>\n</body>\n</html>\n");
    Response r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = html.toUtf8();
    return r;
}

// A pairing token (URL-safe base64 of 32 bytes) or a short code, as the TV
// shows them; anything else is not looked up at all.
bool plausiblePairingKey(const QString& key) {
    static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    static const QRegularExpression code(QStringLiteral("^[A-Za-z2-9]{6}$"));
    return token.match(key).hasMatch() || code.match(key).hasMatch();
}

} // namespace

void PageHandlers::addRoutes(Router& r) {
    // Pages on the public host, outside the API base (the router needs an API base for these).
    for (const char* page : {"support", "terms", "privacy"}) {
        const QString which = QString::fromLatin1(page);
        r.addPage("GET", QLatin1Char('/') + which,
                  [this, which](Request& req) { return operatorPage(req, which); });
    }
    r.addPage("GET", QStringLiteral("/pair"), m_ctx.pairingGuard(bindHandler(this, &PageHandlers::pairPage)));
    r.addPage("GET", QStringLiteral("/pair/:token"),
              m_ctx.pairingGuard(bindHandler(this, &PageHandlers::pairPage)));
}

Response PageHandlers::operatorPage(Request&, const QString& which) {
    QString title, text;
    if (which == QLatin1String("support")) {
        title = QStringLiteral("Support");
        text = m_ctx.config.supportPage;
        if (text.trimmed().isEmpty()) {
            text = QStringLiteral("The operator of this service has not published support details yet.");
        }
    } else if (which == QLatin1String("terms")) {
        title = QStringLiteral("Terms of Service");
        text = m_ctx.config.termsPage;
        if (text.trimmed().isEmpty()) {
            text = QStringLiteral("The operator of this service has not published terms of service yet.");
        }
    } else {
        title = QStringLiteral("Privacy Policy");
        text = m_ctx.config.privacyPage;
        if (text.trimmed().isEmpty()) {
            text = QStringLiteral("The operator of this service has not published a privacy policy yet.\n\n"
                                  "What the service keeps: a registration for each device (its name, "
                                  "platform and app version), "
                                  "the IPTV profiles you add (Xtream passwords encrypted) and their "
                                  "catalogues, your favourites and "
                                  "watch progress, and the notifications sent to you.");
        }
    }
    return htmlPage(200, m_ctx.config.operatorName, title, textToHtml(text));
}

Response PageHandlers::pairPage(Request& req) {
    // "/pair/<token>" from the QR code, or "/pair?code=ABC234" from the form below.
    QString key = req.params.value(0).trimmed();
    if (key.isEmpty()) {
        key = req.queryValue(QStringLiteral("code")).trimmed();
        key.remove(QLatin1Char('-'));
        key.remove(QLatin1Char(' '));
    }
    const QString site = m_ctx.config.operatorName;
    if (key.isEmpty()) {
        return htmlPage(
            200, site, QStringLiteral("Connect a TV"),
            QStringLiteral("<p>Enter the code your TV shows.</p>\n"
                           "<form class=\"card\" method=\"get\" action=\"/pair\">\n"
                           "<input name=\"code\" maxlength=\"8\" autocomplete=\"off\" autocapitalize="
                           "\"characters\" spellcheck=\"false\" aria-label=\"Pairing code\"> "
                           "<button class=\"button\" type=\"submit\">Continue</button>\n</form>\n"));
    }
    const QString tryAgain = QStringLiteral(
        "<p>On the TV, choose <strong>Generate New QR</strong> and scan the new code, or enter its code "
        "<a href=\"/pair\">here</a>.</p>\n");
    if (!plausiblePairingKey(key)) {
        return htmlPage(404, site, QStringLiteral("This pairing link is not valid"), tryAgain);
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    Db db(m_ctx.dbPath());
    PairingStore store(db);
    std::optional<Pairing> p = store.byTokenHash(Secrets::hashToken(key.toUtf8()));
    if (!p) {
        p = store.pendingByCode(key.toUpper(), now);
    }
    if (!p) {
        return htmlPage(404, site, QStringLiteral("This pairing link is not valid"), tryAgain);
    }
    const QString status = p->status;
    const qint64 expires = p->expiresSecs;
    // A TV is spoken of as a TV, any other device waiting as a device.
    const bool tv = p->waitingPlatform.isEmpty() || p->waitingPlatform == QLatin1String("androidtv");
    if (status != QLatin1String("pending") || expires <= now) {
        return htmlPage(410, site, QStringLiteral("This pairing link has expired"),
                        QStringLiteral("<p>It was already used, or the TV stopped waiting for it.</p>\n") +
                            tryAgain);
    }
    // The token (or code) goes into the link as the TV gave it; it is checked
    // above to hold only letters, digits, "-" and "_", and escaped all the same.
    const QString appLink =
        escapeHtml(QStringLiteral("solvane://pair/") + (key.size() == 6 ? key.toUpper() : key));
    const qint64 minutes = qMax<qint64>(1, (expires - now + 59) / 60);
    QString body =
        (tv ? QStringLiteral("<p>A TV is waiting to sign in to Solvane with your account. Solvane opens on "
                             "this device and asks which profile the TV should use.</p>\n")
            : QStringLiteral("<p>Another device is waiting to use your Solvane account, with its profiles, "
                             "favourites and progress. Solvane opens on this device and asks which profile "
                             "it should use.</p>\n")) +
        QStringLiteral(
            "<p><a class=\"button\" href=\"%1\">Open in Solvane</a></p>\n"
            "<p class=\"dim\">This link works for about %2 more minute%3.</p>\n"
            "<div class=\"card\"><h2>Nothing happened?</h2>\n"
            "<p>Open this link on a phone or computer where Solvane is installed and signed in to your "
            "account. If Solvane is not installed, install it, sign in, then scan %4 again.</p>\n")
            .arg(appLink)
            .arg(minutes)
            .arg(minutes == 1 ? QString() : QStringLiteral("s"))
            .arg(tv ? QStringLiteral("the TV's code") : QStringLiteral("the code"));
    const QString download = m_ctx.config.downloadUrl.trimmed();
    if (download.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
        download.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        body += QStringLiteral("<p><a href=\"%1\">Download Solvane</a></p>\n").arg(escapeHtml(download));
    }
    body += QStringLiteral("</div>\n");
    // A button, not an automatic redirect: a browser without a handler for the
    // solvane: scheme may replace the page with an error page (Firefox does),
    // and with it the instructions above.
    return htmlPage(200, site, tv ? QStringLiteral("Connect your TV") : QStringLiteral("Connect your device"),
                    body);
}

} // namespace solvane::server

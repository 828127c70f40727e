#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace solvane {

// A search field's text and the query it settles into: every change restarts a one-shot
// timer; when it fires, the trimmed text becomes the query if it differs from the last one.
class DebouncedSearch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a screen controller")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    Q_PROPERTY(bool hasText READ hasText NOTIFY textChanged)
public:
    explicit DebouncedSearch(std::chrono::milliseconds delay, QObject* parent = nullptr);

    QString text() const { return m_text; }
    QString query() const { return m_query; }
    bool hasText() const { return !m_text.isEmpty(); }
    bool pending() const { return m_timer.isActive(); }

    void setText(const QString& text);
    // Enter: the text settles now; the same words as the query are asked again (resubmitted),
    // as a refresh that keeps what is shown.
    Q_INVOKABLE void submit();
    // The clear button: empties the field; a query that was not empty becomes empty.
    Q_INVOKABLE void clear();
    // Forgets text, query and any pending timer without announcing a query (a new profile).
    void reset();

signals:
    void textChanged();
    // The settled query changed; the owner loads its first page for it.
    void queryChanged();
    // Enter on the words of the current query: the owner asks again, keeping its rows.
    void resubmitted();

private:
    void settle();

    QTimer m_timer;
    QString m_text;
    QString m_query;
};

} // namespace solvane

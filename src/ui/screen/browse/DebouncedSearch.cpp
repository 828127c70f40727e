#include "ui/screen/browse/DebouncedSearch.h"

namespace solvane {

DebouncedSearch::DebouncedSearch(std::chrono::milliseconds delay, QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(delay);
    connect(&m_timer, &QTimer::timeout, this, &DebouncedSearch::settle);
}

void DebouncedSearch::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    emit textChanged();
    m_timer.start();
}

void DebouncedSearch::settle() {
    const QString trimmed = m_text.trimmed();
    if (trimmed != m_query) {
        m_query = trimmed;
        emit queryChanged();
    }
}

void DebouncedSearch::submit() {
    m_timer.stop();
    const QString trimmed = m_text.trimmed();
    if (trimmed == m_query) {
        emit resubmitted();
        return;
    }
    m_query = trimmed;
    emit queryChanged();
}

void DebouncedSearch::clear() {
    m_timer.stop();
    const bool hadText = !m_text.isEmpty();
    m_text.clear();
    if (hadText) {
        emit textChanged();
    }
    if (!m_query.isEmpty()) {
        m_query.clear();
        emit queryChanged();
    }
}

void DebouncedSearch::reset() {
    m_timer.stop();
    m_query.clear();
    if (!m_text.isEmpty()) {
        m_text.clear();
        emit textChanged();
    }
}

} // namespace solvane

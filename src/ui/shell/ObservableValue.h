#pragma once

#include <QObject>
#include <QString>

namespace solvane {

// A piece of shared state that readers watch and writers replace. Empty means "none".
class ObservableString : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool isSet READ isSet NOTIFY valueChanged)
public:
    using QObject::QObject;
    QString value() const { return m_value; }
    bool isSet() const { return !m_value.isEmpty(); }
    void setValue(const QString& value) {
        if (value == m_value) {
            return;
        }
        m_value = value;
        emit valueChanged(m_value);
    }
    Q_INVOKABLE void clear() { setValue({}); }

signals:
    void valueChanged(const QString& value);

private:
    QString m_value;
};

} // namespace solvane

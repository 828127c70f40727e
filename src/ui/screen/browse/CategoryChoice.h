#pragma once

#include "lib/core/models/CatalogModels.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace solvane {

// The categories of one kind with the user's choice. Row 0 is the "all" entry (no
// category); then one row per category. A selected category that disappears from a
// reloaded list stays selected (it still filters), while `selectedRow` falls back to 0.
class CategoryChoice : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a screen controller")
    Q_PROPERTY(QString selectedId READ selectedIdText NOTIFY selectionChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectionChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(int categoryCount READ categoryCount NOTIFY selectionChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, IsAllRole };

    CategoryChoice(QString allLabel, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::optional<QString>& selected() const { return m_selected; }
    QString selectedIdText() const { return m_selected.value_or(QString()); }
    bool hasSelection() const { return m_selected.has_value(); }
    int selectedRow() const;
    bool loading() const { return m_loading; }
    int categoryCount() const { return int(m_categories.size()); }
    const QList<CategoryModel>& categories() const { return m_categories; }

    void setCategories(QList<CategoryModel> categories);
    void setLoading(bool loading);
    // Returns whether the choice changed. `id` none means all.
    bool select(const std::optional<QString>& id);
    // Selects the entry at a row of this model (0 = all). Returns whether the choice changed.
    bool selectRow(int row);
    void reset();

signals:
    void selectionChanged();
    void loadingChanged();

private:
    QString m_allLabel;
    QList<CategoryModel> m_categories;
    std::optional<QString> m_selected;
    bool m_loading = false;
};

} // namespace solvane

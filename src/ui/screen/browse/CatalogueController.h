#pragma once

#include "lib/services/ContentRepository.h"
#include "ui/screen/ProfileScreenController.h"
#include "ui/screen/browse/CategoryChoice.h"
#include "ui/screen/browse/DebouncedSearch.h"
#include "ui/screen/browse/FavoriteSet.h"
#include "ui/screen/browse/RecordListModel.h"

#include <QPointer>

#include <chrono>
#include <functional>
#include <optional>

namespace solvane {

// What the browsing tabs (live TV, movies, series) share: they follow the active profile
// from their first frame on, list its records page by page in a RecordListModel narrowed
// by one category and a debounced search, keep the favourite marks of one item type, and
// refresh on a pull. A tab adds its own filter texts, its extra state and what a tap does.
class CatalogueController : public solvane::ProfileScreenController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(solvane::CategoryChoice* categories READ categories CONSTANT)
    Q_PROPERTY(solvane::DebouncedSearch* search READ search CONSTANT)
public:
    struct Setup {
        // The kind asked for in the category list ("live", "movie", "series").
        QString categoryKind;
        // The label of the category row that means no category.
        QString allLabel;
        std::chrono::milliseconds searchDebounce{0};
        // The item type of the favourite marks ("channel", "movie"); empty for none.
        QString favoriteType;
        // Whether the rows stay while no profile is active, so that the same profile coming
        // back finds them; otherwise they go with the profile.
        bool keepRowsWithoutProfile = false;
        // Whether the search and the chosen category stay for another profile.
        bool keepFiltersAcrossProfiles = false;
        // Whether every new query starts from an empty grid (its loading view shows at once)
        // instead of keeping the old rows until the first page answers.
        bool clearOnNewQuery = false;
        // Log labels of the loads, as literals: they may be read after the screen has gone.
        const char* loadingRecords = "Loading records";
        const char* loadingCategories = "Loading categories";
        const char* refreshing = "Refreshing";
    };

    CatalogueController(ServiceContainer* container, Setup setup, QObject* parent = nullptr);
    ~CatalogueController() override;

    CategoryChoice* categories() const { return m_categories; }
    DebouncedSearch* search() const { return m_search; }
    // Null when the tab keeps no favourites.
    FavoriteSet* favorites() const { return m_favorites; }

    // Row 0 of the category model is all categories.
    Q_INVOKABLE void selectCategoryRow(int row);
    // Pull to refresh; refreshFinished() follows.
    Q_INVOKABLE void refreshAll();

    // The steps behind the invokables, awaitable for tests.
    void selectCategory(const std::optional<QString>& id);
    QCoro::Task<> loadCategories(QString uuid);
    QCoro::Task<> loadFavorites(QString uuid);
    // The first page of the current profile, category and search.
    QCoro::Task<> loadFirstPage();
    // What a pull to refresh does: by default the categories, the favourites and the same
    // query again (its rows stay if the refresh fails).
    virtual QCoro::Task<> reloadAll();

signals:
    // The search or the category changed, or went back to none with a new profile.
    void filterChanged();
    void refreshFinished();

protected:
    // Lists `model`'s records through `fetch` of the content repository; its favourite
    // marks follow the favourite set. Called once, from the tab's constructor.
    template <typename T>
    void bindRecords(RecordListModel<T>* model,
                     QCoro::Task<Page<T>> (ContentRepository::*fetch)(QString, int, CatalogFilter)) {
        m_records = model;
        if (m_favorites) {
            model->setFavoritePredicate([this](const QString& ref) { return m_favorites->contains(ref); });
            connect(m_favorites, &FavoriteSet::changed, model,
                    [model](const QSet<QString>& refs) { model->favoritesChanged(refs); });
        }
        m_resetRecords = [model] { model->reset(); };
        m_reloadRecords = [model] { return model->load(); };
        m_pointRecords = [this, model, fetch](const QString& uuid, const CatalogFilter& filter) {
            ContentRepository* repository = content();
            model->setSource([repository, fetch, uuid,
                              filter](int page) { return (repository->*fetch)(uuid, page, filter); },
                             stillFor(uuid));
        };
    }

    ContentRepository* content() const;

    void resetForProfile() override;
    void loadForProfile() override;

    // The optimistic heart: flips at once, stores the change, flips back if storing fails.
    QCoro::Task<> flipFavorite(QString ref, std::optional<QString> image, QString title);

    // What the tab keeps for a profile beyond the rows, categories and favourites: dropped
    // when the profile changes, loaded for the new one.
    virtual void forgetProfileData() {}
    virtual void loadProfileData(const QString& uuid) { Q_UNUSED(uuid); }
    // Part of the default pull to refresh besides the favourites and the rows.
    virtual QCoro::Task<> reloadExtras(QString uuid);

    // The rows of the current query again; they stay if the refresh fails.
    QCoro::Task<> reloadRecords();

private:
    Setup m_setup;
    CategoryChoice* m_categories;
    DebouncedSearch* m_search;
    FavoriteSet* m_favorites = nullptr;
    PagedListModel* m_records = nullptr;
    std::function<void()> m_resetRecords;
    std::function<QCoro::Task<>()> m_reloadRecords;
    std::function<void(const QString&, const CatalogFilter&)> m_pointRecords;
    // The profile whose rows the model holds (kept while no profile is active).
    QString m_boundProfile;
    // The profile came back to the rows the model still holds: nothing to load again.
    bool m_keptRows = false;
    // A category chosen under another profile waits for this profile's categories: one it
    // does not have falls back to all.
    bool m_confirmCategory = false;
};

} // namespace solvane

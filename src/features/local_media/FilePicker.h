#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace solvane {

// A file the user chose. `path` is empty when the dialog gave an address that is not a
// local file.
struct PickedFile {
    QString path;
    QString name;
};

// The desktop's file-open dialog for one existing media file. Tests install their own
// picker, so that no real dialog ever opens.
class FilePicker : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
public:
    using QObject::QObject;

    // Nothing when the user cancelled; throws when the dialog could not be shown.
    virtual QCoro::Task<std::optional<PickedFile>> pickMediaFile() = 0;

    // The picker screens use: the desktop portal when the session offers one, Qt's own
    // dialog (shown by the view on dialogRequested) otherwise, or the test's.
    static std::unique_ptr<FilePicker> create();
    using Factory = std::function<std::unique_ptr<FilePicker>()>;
    static void setFactory(Factory factory);

    // What a picked address stands for.
    static PickedFile fromUrl(const QUrl& url);

    // The file name patterns offered by the dialogs.
    static QStringList mediaPatterns();

signals:
    // Only Qt's dialog: the view opens its FileDialog and answers with answer().
    void dialogRequested();

public slots:
    // The view's answer: the chosen address, or an empty one when cancelled.
    virtual void answer(const QUrl& url) { Q_UNUSED(url); }
};

// Qt's dialog, shown by the view.
class DialogFilePicker : public FilePicker {
    Q_OBJECT
public:
    using FilePicker::FilePicker;
    QCoro::Task<std::optional<PickedFile>> pickMediaFile() override;
    void answer(const QUrl& url) override;

signals:
    void answered(const QUrl& url);
};

// org.freedesktop.portal.FileChooser over the session bus; falls back to Qt's dialog when
// the portal refuses the call.
class PortalFilePicker : public DialogFilePicker {
    Q_OBJECT
public:
    using DialogFilePicker::DialogFilePicker;
    static bool available();
    QCoro::Task<std::optional<PickedFile>> pickMediaFile() override;

private slots:
    void onResponse(uint response, const QVariantMap& results);

signals:
    void responded(uint response, const QVariantMap& results);
};

} // namespace solvane

#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <optional>

class QWindow;

namespace solvane {

// Where the main window was when it was last closed: its normal (not maximised) frame and
// whether it was maximised. Full screen is not carried over.
struct SavedPlacement {
    QRect normal;
    bool maximised = false;

    bool operator==(const SavedPlacement&) const = default;
};

// The normal frame to open the window in. A saved frame is kept where it is when it still
// sits on one of `screens` (their available areas); a frame mostly off them (a monitor since
// unplugged, a resolution since lowered) is shrunk to fit the screen it overlaps most and
// pulled inside it, or, when it overlaps none, centred on `fallback`. Without a saved frame,
// `preferred` centred on `fallback`. Never smaller than `minimum`, never larger than its screen.
QRect placedFrame(const std::optional<QRect>& saved, const QList<QRect>& screens, const QRect& fallback,
                  const QSize& preferred, const QSize& minimum);

// Keeps the main window's placement in a small settings file of its own, read before the
// window first shows and written when the program quits.
class WindowPlacement : public QObject {
    Q_OBJECT
public:
    // `file`: the settings file (created on the first save).
    explicit WindowPlacement(QString file, QObject* parent = nullptr);
    ~WindowPlacement() override;

    std::optional<SavedPlacement> load() const;
    void save(const SavedPlacement& placement) const;

    // Puts the hidden `window` where it was (maximised again if it was) and from then on
    // follows its normal frame and state, saving them when the application quits (and now
    // on destruction, for a window closed without a quit).
    void track(QWindow* window, const QSize& preferred);
    // What would be saved now.
    SavedPlacement current() const { return m_current; }
    void saveNow() const;

    // Where the program keeps it: window.ini in the user's configuration folder for it.
    static QString defaultFile();

private:
    void follow();

    QString m_file;
    QPointer<QWindow> m_window;
    SavedPlacement m_current;
    bool m_tracking = false;
};

} // namespace solvane

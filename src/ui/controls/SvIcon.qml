pragma ComponentBehavior: Bound
import QtQuick
import Solvane.Style

// A small icon drawn from a text glyph in a square of `size`. `name` is one of the names in
// `glyphs`; anything else is drawn as given (a single character).
Item {
    id: root

    property string name
    property real size: 24
    property color color: Style.theme.onSurface

    readonly property var glyphs: ({
        "error": "\u26A0",
        "home": "\u2302",
        "settings": "\u2699",
        "star": "\u2605",
        "star_outline": "\u2606",
        "favorite": "\u2665",
        "play": "\u25B6",
        "refresh": "\u21BB",
        "search": "\u26B2",
        "menu": "\u2630",
        "check": "\u2713",
        "close": "\u2715",
        "live_tv": "\u25A3",
        "image": "\u25A6",
        "movie": "\u25B6",
        "series": "\u2261",
        "info": "\u2139",
        "empty": "\u25CE",
        "profile": "\u263A",
        "add": "+",
        // Forward and back follow the reading direction.
        "arrow_forward": root.LayoutMirroring.enabled ? "\u2190" : "\u2192",
        "arrow_back": root.LayoutMirroring.enabled ? "\u2192" : "\u2190",
        "more": "\u2026"
    })

    implicitWidth: root.size
    implicitHeight: root.size
    Accessible.ignored: true

    Text {
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: root.glyphs[root.name] !== undefined ? root.glyphs[root.name] : root.name
        color: root.color
        font.pixelSize: root.size
        // The neuter sign turned a quarter reads as a magnifying glass.
        rotation: root.name === "search" ? -45 : 0
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Solvane.Style
import Solvane.Controls

// A remote poster or logo, cropped to cover its box and clipped to the corner radius. The
// fallback face (card colour with the fallback icon) shows while the image loads, when it
// fails and when there is no address; an empty or non-web address makes no request at all.
Item {
    id: root

    property string url
    // The width the caller asks for; NaN when the poster fills the space it is given.
    // A finite width also decides the decode size: no more than twice as many pixels.
    property real posterWidth: NaN
    property real posterHeight: NaN
    property real radius: 0
    property string fallbackIcon: "view-preview"

    readonly property int decodeWidth: isFinite(root.posterWidth) && root.posterWidth > 0
                                       ? Math.floor(2 * root.posterWidth) : 0
    readonly property bool showingImage: image.status === Image.Ready

    implicitWidth: isFinite(root.posterWidth) ? root.posterWidth : 0
    implicitHeight: isFinite(root.posterHeight) ? root.posterHeight : 0
    width: isFinite(root.posterWidth) ? root.posterWidth : implicitWidth
    height: isFinite(root.posterHeight) ? root.posterHeight : implicitHeight

    Rectangle {
        id: fallback

        objectName: "posterFallback"
        anchors.fill: parent
        radius: root.radius
        color: Style.theme.cardColor
        visible: !root.showingImage

        SvIcon {
            anchors.centerIn: parent
            name: root.fallbackIcon
            size: Math.max(16, Math.min(40, Math.min(root.width, root.height) * 0.35))
            color: Style.theme.primary
            opacity: 0.5
        }
    }

    Rectangle {
        id: mask

        anchors.fill: parent
        radius: root.radius
        visible: false
    }

    Image {
        id: image

        objectName: "posterImage"
        anchors.fill: parent
        // Only web addresses load: a playlist's logo could name a local file.
        source: WebAddress.httpOrEmpty(root.url)
        sourceSize.width: root.decodeWidth
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        smooth: true
        visible: root.showingImage
        layer.enabled: root.radius > 0 && root.showingImage
        layer.effect: OpacityMask {
            maskSource: mask
        }
    }
}

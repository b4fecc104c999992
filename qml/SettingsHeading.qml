import QtQuick
import Nocterra

// The heading of a group of settings: small amber capitals with room above.
Text {
    topPadding: 20
    bottomPadding: 6
    leftPadding: 20
    color: Theme.accent
    font.pixelSize: Theme.fontSmall
    font.bold: true
    font.capitalization: Font.AllUppercase
    font.letterSpacing: 1
    Accessible.role: Accessible.Heading
    Accessible.name: text
}

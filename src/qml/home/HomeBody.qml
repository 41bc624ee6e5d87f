import QtQuick
import Pivra
import QtQuick.Controls

// The section of the home screen chosen in the rail, inside a vertical scroll view. Each
// section has its own slot below; its screen is placed there.
ScrollView {
    id: root
    objectName: "homeBody"
    required property HomeController controller

    contentWidth: availableWidth
    clip: true

    // Indexed by the rail's order: home, projects, business, billing, profile, settings.
    readonly property var sections: [dashboardSection, projectsSection, businessSection, null,
                                     profileSection, settingsSection]

    Loader {
        id: section
        objectName: "homeSection"
        width: root.availableWidth
        height: Math.max(root.availableHeight, item ? item.implicitHeight : 0)
        sourceComponent: root.controller ? (root.sections[root.controller.selectedItem] || loadingSection) : null
    }

    Component {
        id: dashboardSection
        Item { objectName: "dashboardSection" }
    }
    Component {
        id: projectsSection
        Item { objectName: "projectsSection" }
    }
    Component {
        id: businessSection
        Item { objectName: "businessSection" }
    }
    Component {
        id: profileSection
        Item { objectName: "profileSection" }
    }
    Component {
        id: settingsSection
        Item { objectName: "settingsSection" }
    }
    Component {
        id: loadingSection
        Item {
            objectName: "loadingSection"
            LoadingWidget { anchors.centerIn: parent }
        }
    }
}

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
        // As tall as the section's content: a section that took the page's height would change
        // its own content height with it. A section that scrolls itself (the virtualised
        // project grid) gets the page's height instead.
        height: !item ? 0 : item.scrollsItself ? root.availableHeight : item.implicitHeight
        sourceComponent: root.controller ? (root.sections[root.controller.selectedItem] || loadingSection) : null
        // Another section starts at its top, not where the previous one was scrolled to.
        onSourceComponentChanged: root.contentItem.contentY = 0
    }

    Component {
        id: dashboardSection
        HomeDashboard { objectName: "dashboardSection"; controller: root.controller }
    }
    Component {
        id: projectsSection
        AllProjectsBody { objectName: "projectsSection"; controller: ProjectLookup.projectController() }
    }
    Component {
        id: businessSection
        Item { objectName: "businessSection" }
    }
    Component {
        id: profileSection
        ProfileSection { objectName: "profileSection"; controller: root.controller }
    }
    Component {
        id: settingsSection
        SettingsView { objectName: "settingsSection"; controller: root.controller }
    }

    // The password card's outcome, above every section.
    PasswordUpdateNotice { controller: root.controller }
    Component {
        id: loadingSection
        Item {
            objectName: "loadingSection"
            implicitHeight: root.availableHeight
            LoadingWidget { anchors.centerIn: parent }
        }
    }
}

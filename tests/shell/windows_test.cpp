// SPDX-License-Identifier: GPL-3.0-or-later
// The folder chooser and the About box driven through their own widgets: clicks, double
// clicks, the drive list and the keyboard.
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "io/files.h"
#include "io/places.h"
#include "io/text.h"
#include "program/folderchooser.h"
#include "program/version.h"
#include "shell/dialogs.h"
#include "shell/frmabout.h"
#include "shell/frmpreviewupdate.h"
#include "shell/frmviewupdate.h"
#include "shell/newdirfrm.h"
#include "shell/programicon.h"
#include "shell/programstyle.h"
#include "support/scratch.h"
#include "windowtesting.h"

using namespace dp;
using dp::test::ScriptedDialogs;

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QTreeWidgetItem* folderitem(QTreeWidget* tree, const QString& text) {
    const QList<QTreeWidgetItem*> found =
        tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// A scratch folder with the process's current folder a/ (subfolders b and c) and a folder
// "drive" (subfolder x) that the chooser is told is a mounted file system.
struct ChooserPlace {
    test::ScratchFolder scratch;
    std::string top = chooserpath(scratch.path());
    // The root of the scratch folder's drive: "/", or "C:\\" on Windows.
    std::string root = driveoffolder({}, top);

    ChooserPlace() {
        for (const char* folder : {"a/b", "a/c", "a/.hidden", "drive/x"}) {
            std::filesystem::create_directories(scratch.file(folder));
        }
        if (!io::setcurrentfolder(scratch.file("a"))) std::abort();
    }
    ~ChooserPlace() { (void)io::setcurrentfolder(root); }

    // A path of the table below: "<root>" is the root, anything else is relative to the
    // scratch folder ('/' between its parts).
    std::string path(const QString& relative) const {
        if (relative == QStringLiteral("<root>")) return root;
        if (relative.isEmpty()) return {};
        return chooserpath(scratch.file(relative.toStdString()));
    }
};

}  // namespace

class WindowsTest : public QObject {
    Q_OBJECT

  public:
    static void initMain() { test::usetestfonts(); }

  private Q_SLOTS:
    void chooserShowsTheOpenFoldersTreeAndItsTexts();
    void chooserReturnsTheOpenFolder_data();
    void chooserReturnsTheOpenFolder();
    void chooserOpensCentredOnTheScreen();
    void chooserShowsWhereItIsTenFoldersDown();
    void aboutBoxShowsTheProgram();
    void programIconDrawsEachSizeWhenAsked();
    void programStyleGivesTheOverflowIconOfItsStyle();
    void everyDialogStaysADialog();
    void systemInfoStartsAToolOrSaysItCannot_data();
    void systemInfoStartsAToolOrSaysItCannot();
};

void WindowsTest::chooserShowsTheOpenFoldersTreeAndItsTexts() {
    ChooserPlace place;
    ScriptedDialogs dialogs;
    NewDirFrm chooser(dialogs, FolderMode::source, DriveFolders{}, nullptr,
                      {place.root, place.path(QStringLiteral("drive"))});
    QCOMPARE(chooser.objectName(), QStringLiteral("newdirfrm"));
    QCOMPARE(chooser.windowTitle(), QStringLiteral("Select Source Folder"));
    QVERIFY(!(chooser.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(chooser.windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(chooser.minimumSize(), chooser.maximumSize());
    QCOMPARE(chooser.choice().code, kFolderNotAnswered);
    for (const char* name : {"Command1", "Command2"}) {
        auto* button = chooser.findChild<QPushButton*>(QString::fromLatin1(name));
        QVERIFY(!button->isDefault() && !button->autoDefault());
    }
    QCOMPARE(chooser.findChild<QPushButton*>(QStringLiteral("Command1"))->text(),
             QStringLiteral("O.K."));
    QCOMPARE(chooser.findChild<QPushButton*>(QStringLiteral("Command2"))->text(),
             QStringLiteral("Cancel"));
    auto* label = chooser.findChild<QLabel*>(QStringLiteral("Label1"));
    QVERIFY(label->wordWrap());

    auto* drive1 = chooser.findChild<QComboBox*>(QStringLiteral("Drive1"));
    QCOMPARE(drive1->count(), 2);
    QCOMPARE(drive1->currentText(), qs(place.root));

    // From the root down to a, which is highlighted, with its visible subfolders below it.
    auto* dir1 = chooser.findChild<QTreeWidget*>(QStringLiteral("Dir1"));
    QCOMPARE(dir1->topLevelItemCount(), 1);
    QTreeWidgetItem* item = dir1->topLevelItem(0);
    QCOMPARE(item->text(0), qs(place.root));
    QStringList chain;
    while (item->childCount() == 1) {
        item = item->child(0);
        chain << item->text(0);
    }
    QCOMPARE(chain.join(QChar::fromLatin1(io::pathseparator())),
             qs(place.path(QStringLiteral("a")).substr(place.root.size())));
    QCOMPARE(dir1->currentItem(), item);
    QStringList below;
    for (int i = 0; i < item->childCount(); ++i) below << item->child(i)->text(0);
    QCOMPARE(below, (QStringList{"b", "c"}));
}

void WindowsTest::chooserOpensCentredOnTheScreen() {
    ChooserPlace place;
    ScriptedDialogs dialogs;
    NewDirFrm chooser(dialogs, FolderMode::source, DriveFolders{}, nullptr,
                      {place.root, place.path(QStringLiteral("drive"))});
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint off = chooser.frameGeometry().center() - screen.center();
    QVERIFY2(std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1,
             qPrintable(QStringLiteral("off the centre by %1, %2").arg(off.x()).arg(off.y())));
}

void WindowsTest::chooserReturnsTheOpenFolder_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("secondDrive");  // in the scratch folder
    QTest::addColumn<QString>("notedFolder");  // noted as current on its drive before
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("boxes");

    const QString drive = QStringLiteral("drive");
    QTest::newRow("O.K. at once: where it started")
        << QStringList{"ok"} << drive << QString() << kFolderChosen << "a" << 0;
    QTest::newRow("a single click only highlights")
        << QStringList{"click:b", "ok"} << drive << QString() << kFolderChosen << "a" << 0;
    QTest::newRow("a double click opens")
        << QStringList{"double:b", "ok"} << drive << QString() << kFolderChosen << "a/b" << 0;
    QTest::newRow("Enter opens the highlighted folder")
        << QStringList{"click:c", "enter", "ok"} << drive << QString() << kFolderChosen << "a/c"
        << 0;
    QTest::newRow("the root keeps its slash") << QStringList{"double:<root>", "ok"} << drive
                                              << QString() << kFolderChosen << "<root>" << 0;
    QTest::newRow("another drive: its mount point")
        << QStringList{"drive:1", "ok"} << drive << QString() << kFolderChosen << "drive" << 0;
    QTest::newRow("another drive: the folder last current on it")
        << QStringList{"drive:1", "ok"} << drive << "drive/x" << kFolderChosen << "drive/x" << 0;
    QTest::newRow("back on the first drive: the process's current folder")
        << QStringList{"double:b", "drive:1", "drive:0", "ok"} << drive << QString()
        << kFolderChosen << "a" << 0;
    QTest::newRow("Esc does nothing") << QStringList{"double:b", "esc", "ok"} << drive << QString()
                                      << kFolderChosen << "a/b" << 0;
    QTest::newRow("Cancel after moving") << QStringList{"double:b", "drive:1", "cancel"} << drive
                                         << QString() << kFolderCancelled << QString() << 0;
    QTest::newRow("a drive that cannot be read keeps the folder shown")
        << QStringList{"double:b", "drive:1", "ok"} << "gone" << QString() << kFolderChosen << "a/b"
        << 1;
}

// Ten folders down, started at the folder a field shows: the open folder's whole path below the
// list, its name scrolled into view, and drawn apart from a folder that is only highlighted.
void WindowsTest::chooserShowsWhereItIsTenFoldersDown() {
    ChooserPlace place;
    std::string below = "a";
#ifdef _WIN32
    // Windows' paths end at 260 characters.
    const std::string prefix = "long-folder-name-";
#else
    const std::string prefix = "folder-with-a-long-name-";
#endif
    for (int i = 0; i < 10; ++i) below += "/" + prefix + std::to_string(i);
    const std::string deep = place.path(QString::fromStdString(below));
    std::filesystem::create_directories(place.scratch.file(below + "/inside"));
    ScriptedDialogs dialogs;
    NewDirFrm chooser(dialogs, FolderMode::source, DriveFolders{}, nullptr, {place.root},
                      io::withseparator(deep));
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    QCOMPARE(chooser.openfolder(), deep);
    auto* label2 = chooser.findChild<QLabel*>(QStringLiteral("Label2"));
    QVERIFY(label2 != nullptr && label2->isVisible());
    QCOMPARE(label2->text().remove(QChar(0x200B)), qs(deep));
    // The whole path fits the label's lines.
    QVERIFY(label2->heightForWidth(label2->width()) <= label2->height());

    auto* dir1 = chooser.findChild<QTreeWidget*>(QStringLiteral("Dir1"));
    QTreeWidgetItem* open = folderitem(dir1, qs(prefix + "9"));
    QTreeWidgetItem* inside = folderitem(dir1, QStringLiteral("inside"));
    QVERIFY(open != nullptr && inside != nullptr);
    const QRect name = dir1->visualItemRect(open);
    QVERIFY2(name.left() >= 0 && name.left() < dir1->viewport()->width() / 2,
             qPrintable(QString::number(name.left())));
    QVERIFY(open->font(0).bold());
    // Its subfolder is in view below it, not under the list's lower edge.
    const QRect under = dir1->visualItemRect(inside);
    QVERIFY2(
        under.top() > name.top() && under.bottom() < dir1->viewport()->height(),
        qPrintable(QStringLiteral("%1 of %2").arg(under.bottom()).arg(dir1->viewport()->height())));
    QTest::mouseClick(dir1->viewport(), Qt::LeftButton, {}, test::onitemname(dir1, inside));
    QCOMPARE(dir1->currentItem(), inside);
    QVERIFY(!inside->font(0).bold());
    QVERIFY(open->font(0).bold());
    QCOMPARE(chooser.openfolder(), deep);

    // A start folder that is not there: the process's current folder, as before.
    NewDirFrm fallback(dialogs, FolderMode::source, DriveFolders{}, nullptr, {place.root},
                       place.scratch.file("gone/"));
    QCOMPARE(fallback.openfolder(), place.path(QStringLiteral("a")));
    QVERIFY(dialogs.boxes.empty());
}

void WindowsTest::chooserReturnsTheOpenFolder() {
    QFETCH(QStringList, steps);
    QFETCH(QString, secondDrive);
    QFETCH(QString, notedFolder);
    QFETCH(int, code);
    QFETCH(QString, path);
    QFETCH(int, boxes);

    ChooserPlace place;
    ScriptedDialogs dialogs;
    DriveFolders noted;
    if (!notedFolder.isEmpty()) noted.notecurrentfolder(place.path(notedFolder));
    NewDirFrm chooser(dialogs, FolderMode::destination, noted, nullptr,
                      {place.root, place.path(secondDrive)});
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    auto* dir1 = chooser.findChild<QTreeWidget*>(QStringLiteral("Dir1"));
    auto* drive1 = chooser.findChild<QComboBox*>(QStringLiteral("Drive1"));

    for (const QString& step : steps) {
        const QString what = step.section(':', 0, 0);
        QString arg = step.section(':', 1);
        if (arg == QStringLiteral("<root>")) arg = qs(place.root);
        if (what == QStringLiteral("click") || what == QStringLiteral("double")) {
            QTreeWidgetItem* item = folderitem(dir1, arg);
            QVERIFY2(item != nullptr, qPrintable(step));
            dir1->scrollToItem(item);  // as the user scrolls to it
            const QPoint where = test::onitemname(dir1, item);
            QTest::mouseClick(dir1->viewport(), Qt::LeftButton, {}, where);
            if (what == QStringLiteral("double")) {
                QTest::mouseDClick(dir1->viewport(), Qt::LeftButton, {}, where);
            }
        } else if (what == QStringLiteral("enter")) {
            QTest::keyClick(dir1, Qt::Key_Return);
        } else if (what == QStringLiteral("drive")) {
            const int moves = arg.toInt() - drive1->currentIndex();
            for (int i = 0; i < std::abs(moves); ++i) {
                QTest::keyClick(drive1, moves > 0 ? Qt::Key_Down : Qt::Key_Up);
            }
        } else if (what == QStringLiteral("esc")) {
            QTest::keyClick(&chooser, Qt::Key_Escape);
            QVERIFY(chooser.isVisible());
            QCOMPARE(chooser.choice().code, kFolderNotAnswered);
        } else {
            const bool ok = what == QStringLiteral("ok");
            QTest::mouseClick(chooser.findChild<QPushButton*>(ok ? QStringLiteral("Command1")
                                                                 : QStringLiteral("Command2")),
                              Qt::LeftButton);
        }
    }

    QVERIFY(!chooser.isVisible());
    QCOMPARE(chooser.choice().code, code);
    QCOMPARE(qs(chooser.choice().path), qs(place.path(path)));
    QCOMPARE(static_cast<int>(dialogs.boxes.size()), boxes);
    if (boxes > 0) {
        QCOMPARE(dialogs.boxes[0].title, QStringLiteral("DepthPost"));
        QVERIFY(dialogs.boxes[0].text.contains(qs(place.path(secondDrive))));
        QCOMPARE(drive1->currentIndex(), 0);  // the drive list went back as well
    }
}

// Every modal window, as the program runs it: a dialog window without minimize or maximize
// buttons (a message box keeps its close button), and minimizing it (a window manager may
// offer it anyway) brings it and the main window back at once.
void WindowsTest::everyDialogStaysADialog() {
    ScriptedDialogs dialogs;
    QMainWindow main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("DepthPost"), QStringLiteral("text"),
                    QMessageBox::Ok, &main);
    FrmViewUpdate viewer({"a line"}, &main);
    FrmPreviewUpdate preview({"a line"}, &main);
    FrmAbout about(dialogs, &main);
    NewDirFrm chooser(dialogs, FolderMode::source, DriveFolders{}, &main, machinedrives());
    for (QDialog* dialog :
         std::initializer_list<QDialog*>{&box, &viewer, &preview, &about, &chooser}) {
        const QByteArray name = dialog->metaObject()->className();
        const bool closable = dialog == &box || (dialog->windowFlags() & Qt::WindowCloseButtonHint);
        keepasdialog(*dialog);
        const Qt::WindowFlags flags = dialog->windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), closable);

        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        main.setWindowState(Qt::WindowMinimized);
        dialog->setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY2(!dialog->isMinimized(), name.constData());
        QVERIFY2(!main.isMinimized(), name.constData());
        dialog->hide();
    }
}

void WindowsTest::programIconDrawsEachSizeWhenAsked() {
    const QIcon icon = programicon();
    const QList<QSize> sizes = icon.availableSizes();
    QCOMPARE(sizes.size(), 7);
    for (const QSize& size : sizes) {
        QCOMPARE(icon.pixmap(size).size(), size);  // each built-in image is found
        // The pixmap of the theme's image (the desktop's icon), pixel for pixel.
        const QImage theme(QStringLiteral(":/theme/%1x%1/apps/depthpost.png").arg(size.width()));
        QVERIFY(!theme.isNull());
        QCOMPARE(icon.pixmap(size).toImage(), QPixmap::fromImage(theme).toImage());
    }
    QCOMPARE(icon.pixmap(QSize(20, 20)).size(), QSize(20, 20));  // the next larger, made smaller
    QCOMPARE(icon.pixmap(QSize(600, 600)).size(), QSize(256, 256));  // the largest, as it is
}

void WindowsTest::programStyleGivesTheOverflowIconOfItsStyle() {
    // The program's style over the style Qt chose, beside a second copy of that style.
    const QString name = QApplication::style()->name();
    ProgramStyle program(QStyleFactory::create(name));
    std::unique_ptr<QStyle> chosen(QStyleFactory::create(name));
    QVERIFY(chosen != nullptr);
    QMenuBar bar;
    const auto which = QStyle::SP_ToolBarHorizontalExtensionButton;
    const QIcon deferred = program.standardIcon(which, nullptr, &bar);
    const QIcon expected = chosen->standardIcon(which, nullptr, &bar);
    QCOMPARE(deferred.isNull(), expected.isNull());
    QCOMPARE(deferred.availableSizes(), expected.availableSizes());
    const auto image = [](const QPixmap& pixmap) { return pixmap.toImage(); };
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
        for (const int side : {4, 8, 12, 16, 20, 32, 48}) {
            const QSize size(side, side);
            const QByteArray what = QByteArray::number(side) + " mode " + QByteArray::number(mode);
            QVERIFY2(deferred.actualSize(size, mode) == expected.actualSize(size, mode), what);
            QVERIFY2(image(deferred.pixmap(size, mode)) == image(expected.pixmap(size, mode)),
                     what);
            QVERIFY2(
                image(deferred.pixmap(size, 2.0, mode)) == image(expected.pixmap(size, 2.0, mode)),
                what);
            // Drawn into a button's rectangle, at the screen's ratio and at twice it.
            for (const qreal ratio : {1.0, 2.0}) {
                QImage drawn[2];
                for (int i = 0; i < 2; ++i) {
                    drawn[i] = QImage(QSize(50, 30) * ratio, QImage::Format_ARGB32_Premultiplied);
                    drawn[i].setDevicePixelRatio(ratio);
                    drawn[i].fill(Qt::transparent);
                    QPainter painter(&drawn[i]);
                    (i == 0 ? deferred : expected)
                        .paint(&painter, QRect(3, 2, side, side), Qt::AlignCenter, mode);
                }
                QVERIFY2(drawn[0] == drawn[1], what + " ratio " + QByteArray::number(ratio));
            }
        }
    }
    // Every other icon is the style's at once.
    const auto warning = QStyle::SP_MessageBoxWarning;
    QVERIFY(image(program.standardIcon(warning, nullptr, nullptr).pixmap(32)) ==
            image(chosen->standardIcon(warning, nullptr, nullptr).pixmap(32)));
}

void WindowsTest::aboutBoxShowsTheProgram() {
    ScriptedDialogs dialogs;
    FrmAbout about(dialogs);
    QCOMPARE(about.objectName(), QStringLiteral("frmAbout"));
    QCOMPARE(about.windowTitle(), QStringLiteral("About DepthPost"));
    // The version as the build has it, its three numbers apart.
    const std::string version = "Version " + std::to_string(kVersionMajor) + "." +
                                std::to_string(kVersionMinor) + "." +
                                std::to_string(kVersionRevision);
    const struct {
        const char* name;
        const char* text;
    } labels[] = {
        {"lblTitle", "DepthPost"},
        {"lblVersion", version.c_str()},
        {"lblDescription",
         "DepthPost is a utility that will allow league commissioners to quickly and correctly "
         "update each and every teams roster dealing with player depth, A/O/I slots, name "
         "changes, jersey number changes, and positional changes such as DT to DE. "},
    };
    for (const auto& label : labels) {
        auto* widget = about.findChild<QLabel*>(QString::fromLatin1(label.name));
        QVERIFY2(widget != nullptr, label.name);
        QCOMPARE(widget->text(), QString::fromLatin1(label.text));
    }
    QVERIFY(about.findChild<QLabel*>(QStringLiteral("lblDescription"))->wordWrap());
    QVERIFY(!about.findChild<QLabel*>(QStringLiteral("picIcon"))->pixmap().isNull());
    QCOMPARE(about.findChild<QFrame*>(QStringLiteral("Line1"))->frameShadow(), QFrame::Sunken);
    auto* ok = about.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(ok->isDefault());
    QCOMPARE(about.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->text(),
             QStringLiteral("&System Info..."));
    QCOMPARE(about.minimumSize(), about.maximumSize());

    // Esc presses OK, and so does Enter.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        about.setResult(-1);
        QTest::keyClick(&about, key);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }
}

void WindowsTest::systemInfoStartsAToolOrSaysItCannot_data() {
    QTest::addColumn<QString>("tool");  // what the finder gives
    QTest::addColumn<bool>("box");
    QTest::newRow("none found") << QString() << true;
    QTest::newRow("one that cannot be started") << QStringLiteral("<missing>") << true;
    QTest::newRow("the one found is started") << QStringLiteral("<installed>") << false;
}

void WindowsTest::systemInfoStartsAToolOrSaysItCannot() {
    QFETCH(QString, tool);
    QFETCH(bool, box);
    test::ScratchFolder scratch;
    if (tool == QStringLiteral("<missing>")) tool = qs(scratch.file("no-such-tool"));
    if (tool == QStringLiteral("<installed>")) {
        // A program that ends at once.
#ifdef _WIN32
        // Beside this test program.
        tool = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() +
                                        QStringLiteral("/quietprogram.exe"));
#else
        tool =
            firstprogramonpath({QStringLiteral("depthpost-no-such-tool"), QStringLiteral("true")});
#endif
        QVERIFY(!tool.isEmpty());
    }
    ScriptedDialogs dialogs;
    FrmAbout about(dialogs, nullptr, [tool] { return tool; });
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::mouseClick(about.findChild<QPushButton*>(QStringLiteral("cmdSysInfo")), Qt::LeftButton);
    QVERIFY(about.isVisible());  // the About box stays open either way
    QCOMPARE(dialogs.boxes.size(), std::size_t{box ? 1u : 0u});
    if (box) {
        QCOMPARE(dialogs.boxes[0].title, QStringLiteral("DepthPost"));
        QCOMPARE(dialogs.boxes[0].text,
                 QStringLiteral("System Information Is Unavailable At This Time"));
        QCOMPARE(dialogs.boxes[0].icon, QMessageBox::NoIcon);
    }
}

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"

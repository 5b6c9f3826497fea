/*
 * Checks how game numbers become picture names, how measures become panel text, and how a graphics
 * view is saved as a PNG. The saving tests show a view and wait for its exposure before they call
 * Screenshot::save, then examine the file it leaves. Failure is provoked in two ways, by a missing
 * directory and by a limit on file size; both must return false and write one debug message.
 */
#include <QtTest>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>

#include "filesizelimit.h"
#include "screenshot.h"

class tst_Screenshot : public QObject
{
    Q_OBJECT
private slots:
    void fileName_data();
    void fileName();
    void fieldText_data();
    void fieldText();
    void savesTheViewAsPng_data();
    void savesTheViewAsPng();
    void unwritableTargetIsReported();
    void fullDiskLeavesNoPartialFile_data();
    void fullDiskLeavesNoPartialFile();
};

// The number is padded with zeros to at least five digits, never cut: 7 gives 00007 and 123456
// keeps all six.
void tst_Screenshot::fileName_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("first game") << 0 << "game00000.png";
    QTest::newRow("one digit") << 7 << "game00007.png";
    QTest::newRow("five digits") << 99999 << "game99999.png";
    QTest::newRow("six digits widen the field") << 123456 << "game123456.png";
}

void tst_Screenshot::fileName()
{
    QFETCH(int, number);
    QFETCH(QString, name);
    QCOMPARE(Screenshot::fileName(number), name);
}

void tst_Screenshot::fieldText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    // Always four decimals, so that the panel's fields line up.
    QTest::newRow("rounded to four decimals") << float(1.0 - 20.0 / 30.0) << "0.3333";
    // The fifth decimal is a 7, so 0.6494 becomes 0.6495.
    QTest::newRow("rounded up") << 0.649474f << "0.6495";
    QTest::newRow("quarter, padded") << 0.25f << "0.2500";
    QTest::newRow("zero") << 0.0f << "0.0000";
    QTest::newRow("one") << 1.0f << "1.0000";
    // The largest float below 1 is about 0.99999994, which rounds up to a full 1.0000.
    QTest::newRow("below 1 in the last place") << std::nextafter(1.0f, 0.0f) << "1.0000";
    // 10 times the root of 1.5 is 12.24745 to five decimals, but the value lies just below that,
    // at 12.247449, so it rounds down.
    QTest::newRow("maximum deviation") << float(20 * 0.5 * std::sqrt(1.5)) << "12.2474";
    QTest::newRow("small") << 1e-05f << "0.0000";
}

void tst_Screenshot::fieldText()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(InterestPanel::fieldText(value), text);
}

void tst_Screenshot::savesTheViewAsPng_data()
{
    // A view of its own is a window the platform can grab; inside a window
    // (as in the game) it becomes a native child, which a display-less
    // platform cannot grab, so the view renders itself.
    QTest::addColumn<bool>("insideWindow");
    QTest::newRow("view as a window") << false;
    QTest::newRow("view inside a window") << true;
}

void tst_Screenshot::savesTheViewAsPng()
{
    QFETCH(bool, insideWindow);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QGraphicsScene scene(0, 0, 300, 300);
    scene.setBackgroundBrush(Qt::white);
    // The blue rectangle covers the whole scene without an outline. A picture showing only the
    // background would be white at its centre.
    scene.addRect(0, 0, 300, 300, QPen(Qt::NoPen), QBrush(QColor(0, 128, 255)));
    QWidget window;
    window.resize(200, 150);
    // The view may be a child of the window, yet both live on the stack. Declared later, the view
    // is destroyed first and has left its parent before the window deletes its children.
    QGraphicsView view(&scene, insideWindow ? &window : nullptr);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setGeometry(20, 10, 120, 90);
    QWidget *shown = insideWindow ? &window : static_cast<QWidget *>(&view);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));

    const QString fileName = dir.filePath(Screenshot::fileName(3));
    QVERIFY(Screenshot::save(&view, fileName));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compares the PNG signature byte by byte, because QImage detects the format by content and
    // would load other formats under this name too.
    QVERIFY(file.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
    file.close();

    QImage image(fileName);
    QVERIFY(!image.isNull());
    // The picture is in device pixels: a view of 120 x 90 at a ratio of 2 gives 240 x 180.
    QCOMPARE(image.size(), view.size() * view.devicePixelRatio());
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), QColor(0, 128, 255));
}

void tst_Screenshot::unwritableTargetIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QGraphicsScene scene(0, 0, 50, 50);
    QGraphicsView view(&scene);
    view.resize(60, 60);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QString fileName = dir.filePath("missing/game00000.png");
    // Qt Test fails the test if this message does not appear, so the report is checked as well as
    // the return value.
    QTest::ignoreMessage(QtDebugMsg, qPrintable("Could not save screenshot " + fileName));
    QVERIFY(!Screenshot::save(&view, fileName));
    QVERIFY(!QFile::exists(fileName));
}

void tst_Screenshot::fullDiskLeavesNoPartialFile_data()
{
    QTest::addColumn<QByteArray>("earlier");
    QTest::newRow("new file") << QByteArray();
    QTest::newRow("earlier file of the name") << QByteArray("an earlier run's picture");
}

void tst_Screenshot::fullDiskLeavesNoPartialFile()
{
    QFETCH(QByteArray, earlier);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QGraphicsScene scene(0, 0, 50, 50);
    scene.addRect(0, 0, 25, 25, QPen(Qt::NoPen), QBrush(Qt::red));
    QGraphicsView view(&scene);
    view.resize(60, 60);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QString fileName = dir.filePath(Screenshot::fileName(0));
    if (!earlier.isEmpty()) {
        // The inner scope closes the file, so the earlier content is fully written before the
        // limit applies.
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(earlier), qint64(earlier.size()));
    }
    {
        // Room for the PNG signature and a little more, never for a picture.
        FileSizeLimit full(16);
        // Without an active limit the save would succeed and the test would prove nothing about a
        // full disk.
        QVERIFY(full.isActive());
        QTest::ignoreMessage(QtDebugMsg, qPrintable("Could not save screenshot " + fileName));
        QVERIFY(!Screenshot::save(&view, fileName));
    }
    // Hidden and system files are listed too, so a temporary file left behind by the failed save
    // would show up.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (earlier.isEmpty()) {
        QCOMPARE(left, QStringList());
    } else {
        QCOMPARE(left, QStringList(Screenshot::fileName(0)));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The earlier picture must survive byte for byte, so a failing save may not have truncated
        // or overwritten it.
        QCOMPARE(file.readAll(), earlier);
    }

    // With room again, the same call writes the whole picture.
    QVERIFY(Screenshot::save(&view, fileName));
    QImage image(fileName);
    QCOMPARE(image.size(), view.size() * view.devicePixelRatio());
}

QTEST_MAIN(tst_Screenshot)
#include "tst_screenshot.moc"

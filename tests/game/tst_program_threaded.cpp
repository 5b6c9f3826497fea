// The chase program run as a user runs it: started in a directory of its
// own with a document, ended by a signal, judged by its exit code, what it
// wrote on standard error and the files it left.
#include <QtTest>

#include <csignal>

#include "chaseprocess.h"
#include "mazescene.h"

namespace {

// The player keeps checking whether it was caught while it wanders; the
// guard hunts it down.
QByteArray checkWhileWanderingDocument()
{
    const QString player = QStringLiteral(R"(   <node nodetype="btParallelNode" name="check and wander">
    <decorator nodetype="btLoopNode"><property name="repeat" value="-1"/></decorator>
    <node nodetype="keepChecking" name="keep checking"><node nodetype="isCollided"/></node>
    <node nodetype="btLoopNode" name="wander"><property name="repeat" value="-1"/>
     <node nodetype="btProbSelectorNode">
     <node nodetype="relativeForward"/><node nodetype="relativeLeft"/>
     <node nodetype="relativeRight"/><node nodetype="relativeBack"/></node></node>
   </node>
)");
    const QString guard = QStringLiteral(R"(   <node nodetype="btLoopNode" name="hunt">
    <property name="repeat" value="-1"/><node nodetype="moveCloserUpDown"/><node nodetype="moveCloserLeftRight"/></node>
)");
    return mazeDocument({{10, player}, {7, guard}});
}

} // namespace

class tst_Program : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void watchersUnderKeepCheckingPlayOnAndCloseOnSigterm();
};

void tst_Program::initTestCase()
{
    QVERIFY2(!ChaseProcess::program().isEmpty(), "CHASE_BIN names no program");
}

void tst_Program::watchersUnderKeepCheckingPlayOnAndCloseOnSigterm()
{
    ChaseProcess chase(checkWhileWanderingDocument());
    QVERIFY(chase.start());
    QVERIFY2(chase.waitForError(QStringLiteral("chase: new game 3"), 90000), chase.errorTail().constData());
    QVERIFY2(chase.errorLinesWith(QStringLiteral("chase: is close enough")) >= 1, chase.errorTail().constData());
    QVERIFY(chase.signal(SIGTERM));
    QVERIFY(chase.waitForFinished(30000));
    QCOMPARE(chase.exitStatus(), QProcess::NormalExit);
    QCOMPARE(chase.exitCode(), 0);
    QCOMPARE(chase.errorLinesWith(QStringLiteral("left running")), 0);
    QCOMPARE(chase.errorLinesWith(QStringLiteral("chase: signal 15: closing the window")), 1);
}

QTEST_MAIN(tst_Program)
#include "tst_program_threaded.moc"

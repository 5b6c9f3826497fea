// A document that the run read and checked before the scene was built,
// handed to the scene so that it plays the very trees the check read: the
// brain as the check left it (the run's parameters set, its learned state
// loaded) and the debug lines its reading wrote, held back while the check
// read it and written once the scene takes the brain, where a scene that
// reads its document writes them.
#ifndef CHECKEDDOCUMENT_H
#define CHECKEDDOCUMENT_H

#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>

class btBrain;

struct CheckedDocument
{
    // A debug line of the bough or the chase category.
    struct HeldLine
    {
        bool bough = false;
        QtMsgType type = QtDebugMsg;
        QString message;
    };

    CheckedDocument();
    CheckedDocument(CheckedDocument &&other) noexcept;
    CheckedDocument &operator=(CheckedDocument &&other) noexcept;
    ~CheckedDocument();

    // Writes the held lines through their categories, as they are set now.
    void writeHeldLines() const;

    // Null when the run read no document before the scene.
    std::unique_ptr<btBrain> brain;
    QList<HeldLine> heldLines;
};

#endif

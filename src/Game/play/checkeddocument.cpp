/*
 * Replays the held debug lines in their stored order, each with its own category and severity. The
 * special members are defaulted here, where btBrain is a complete type, because unique_ptr needs
 * that to delete the brain.
 */
#include "checkeddocument.h"

#include <QLoggingCategory>
#include <QMessageLogger>

#include "btbrain.h"
#include "btglobal.h"
#include "chaselog.h"

CheckedDocument::CheckedDocument() = default;
CheckedDocument::CheckedDocument(CheckedDocument &&other) noexcept = default;
CheckedDocument &CheckedDocument::operator=(CheckedDocument &&other) noexcept = default;
CheckedDocument::~CheckedDocument() = default;

void CheckedDocument::writeHeldLines() const
{
    const QMessageLogger logger;
    for (const HeldLine &line : heldLines) {
        const QLoggingCategory &category = line.bough ? lcBough() : lcChase();
        switch (line.type) {
        case QtDebugMsg:
            logger.debug(category).noquote().nospace() << line.message;
            break;
        case QtInfoMsg:
            logger.info(category).noquote().nospace() << line.message;
            break;
        case QtCriticalMsg:
        // A held fatal line goes out as critical, since logging it as fatal would end the program.
        case QtFatalMsg:
            logger.critical(category).noquote().nospace() << line.message;
            break;
        default:
            logger.warning(category).noquote().nospace() << line.message;
            break;
        }
    }
}

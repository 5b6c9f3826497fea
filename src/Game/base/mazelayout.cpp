/*
 * Turns maze text into a grid with two start cells and measures ways through it. parse() fills a
 * copy of its own, counting starts and goals in a MazeReading, and gathers problems instead of
 * stopping at the first; checkWhole() then searches the finished grid for unreachable cells. The
 * caller's maze is assigned only when no problem line was added. Cells are indexed column first,
 * cells[x][y], the reverse of Board::layout.
 */
#include "mazelayout.h"

#include <QFile>
#include <QQueue>

#include <algorithm>

namespace {

// What the checks of a maze file need as they go.
struct MazeReading
{
    QString name;
    QStringList *lines = nullptr;
    int rows = 0;
    int players = 0;
    int guards = 0;
    int goals = 0;
    // The file's line of each row read, and the last line.
    int rowLine[Board::size] = {};
    int lastLine = 0;

    void error(int line, const QString &message)
    {
        lines->append(QStringLiteral("%1:%2: error: %3").arg(name).arg(line).arg(message));
    }
};

// P and G come back as plain floor, so the caller has to record the start cells itself. *kind is
// left alone when the symbol is unknown.
bool cellOf(QChar symbol, Board::CellKind *kind)
{
    switch (symbol.unicode()) {
    case '#':
        *kind = Board::Wall;
        return true;
    case '.':
    case 'P':
    case 'G':
        *kind = Board::Floor;
        return true;
    case '*':
        *kind = Board::Goal;
        return true;
    default:
        return false;
    }
}

// The checks of the maze as a whole, once every row is read.
void checkWhole(const MazeLayout &maze, MazeReading *reading)
{
    // Rows that were not read still hold the standard maze's cells, so a search now would judge a
    // mixture of two mazes.
    if (reading->rows < Board::size) {
        reading->error(reading->lastLine, QStringLiteral("%1 rows, expected %2").arg(reading->rows).arg(Board::size));
        return;
    }
    if (reading->players != 1)
        reading->error(reading->lastLine, QStringLiteral("%1 player's starts (P), expected 1").arg(reading->players));
    if (reading->guards != 1)
        reading->error(reading->lastLine, QStringLiteral("%1 guard's starts (G), expected 1").arg(reading->guards));
    if (reading->goals == 0)
        reading->error(reading->lastLine, QStringLiteral("no goal (*)"));
    // Without exactly one P and one G, a start cell is the standard one or merely the first found,
    // and the searches below would report misleading errors.
    if (reading->players != 1 || reading->guards != 1)
        return;
    if (maze.shortestWay() < 0)
        reading->error(reading->rowLine[maze.guardStart().y()], QStringLiteral("no way from the guard's start to the player's"));
    for (int y = 0; y < Board::size; ++y) {
        for (int x = 0; x < Board::size; ++x) {
            // Steps work in both directions, so a goal reached from the player's start is also
            // reached from the guard's once those two are connected.
            if (maze.kindAt(x, y) == Board::Goal && maze.stepsBetween(maze.playerStart(), QPoint(x, y)) < 0)
                reading->error(reading->rowLine[y], QStringLiteral("no way from the player's start to the goal in column %1").arg(x));
        }
    }
}

} // namespace

MazeLayout::MazeLayout()
    : player(Board::playerStart), guard(Board::guardStart)
{
    for (int y = 0; y < Board::size; ++y) {
        for (int x = 0; x < Board::size; ++x)
            cells[x][y] = Board::kindAt(x, y);
    }
}

MazeLayout MazeLayout::standard()
{
    return MazeLayout();
}

bool MazeLayout::read(const QString &path, MazeLayout *maze, QStringList *lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        lines->append(QStringLiteral("%1:0: error: cannot be read: %2").arg(path, file.errorString()));
        return false;
    }
    // A maze is a few hundred bytes; more is no maze.
    return parse(path, QString::fromUtf8(file.read(64 * 1024)), maze, lines);
}

bool MazeLayout::parse(const QString &name, const QString &text, MazeLayout *maze, QStringList *lines)
{
    MazeLayout read;
    MazeReading reading{name, lines};
    // The list may already hold the caller's earlier lines; only growth beyond this size counts as
    // failure.
    const int before = int(lines->size());
    const QStringList rows = text.split(QLatin1Char('\n'));
    for (int i = 0; i < rows.size(); ++i) {
        // Columns in the messages count from the trimmed row, so indentation shifts them against
        // the file.
        const QString row = rows.at(i).trimmed();
        const int line = i + 1;
        if (row.isEmpty() || row.startsWith(QLatin1Char(';')))
            continue;
        reading.lastLine = line;
        // Stopping at a sixteenth row keeps rowLine and cells from being written past their end;
        // the fifteen rows already read are still checked as a whole.
        if (reading.rows == Board::size) {
            reading.error(line, QStringLiteral("more than %1 rows").arg(Board::size));
            break;
        }
        reading.rowLine[reading.rows] = line;
        if (row.size() != Board::size)
            reading.error(line, QStringLiteral("%1 cells in a row, expected %2").arg(row.size()).arg(Board::size));
        // A row of the wrong length is still read as far as it fits, so its bad symbols are
        // reported in the same pass.
        for (int x = 0; x < std::min(int(row.size()), int(Board::size)); ++x) {
            const QChar symbol = row.at(x);
            Board::CellKind kind = Board::Floor;
            if (!cellOf(symbol, &kind)) {
                reading.error(line, QStringLiteral("\"%1\" in column %2 is none of # . * P G").arg(symbol).arg(x));
                continue;
            }
            read.cells[x][reading.rows] = kind;
            const QPoint cell(x, reading.rows);
            // The counter rises at each P, but only the first sets the start; checkWhole() needs
            // the full count.
            if (symbol == QLatin1Char('P') && reading.players++ == 0)
                read.player = cell;
            if (symbol == QLatin1Char('G') && reading.guards++ == 0)
                read.guard = cell;
            if (kind == Board::Goal)
                ++reading.goals;
        }
        ++reading.rows;
    }
    checkWhole(read, &reading);
    if (lines->size() > before)
        return false;
    *maze = read;
    return true;
}

Board::CellKind MazeLayout::kindAt(int x, int y) const
{
    return cells[x][y];
}

QPoint MazeLayout::playerStart() const
{
    return player;
}

QPoint MazeLayout::guardStart() const
{
    return guard;
}

bool MazeLayout::isOpen(QPoint cell) const
{
    // The bounds are tested first because the cell lookup must not run for a neighbour off the
    // board.
    return cell.x() >= 0 && cell.x() < Board::size && cell.y() >= 0 && cell.y() < Board::size
        && cells[cell.x()][cell.y()] != Board::Wall;
}

// Breadth-first search: cells leave the queue in order of distance, so the count found when the
// target is dequeued is the smallest. In the standard maze the way from (6, 6) to (8, 12) takes 12
// steps, not 8, because the inner walls open downwards only at columns 4 and 10 of row 11.
int MazeLayout::stepsBetween(QPoint from, QPoint to) const
{
    if (!isOpen(from) || !isOpen(to))
        return -1;
    int steps[Board::size][Board::size];
    for (auto &column : steps)
        std::fill(std::begin(column), std::end(column), -1);
    steps[from.x()][from.y()] = 0;
    QQueue<QPoint> queue;
    queue.enqueue(from);
    while (!queue.isEmpty()) {
        const QPoint cell = queue.dequeue();
        const int here = steps[cell.x()][cell.y()];
        if (cell == to)
            return here;
        for (QPoint step : {QPoint(0, -1), QPoint(0, 1), QPoint(-1, 0), QPoint(1, 0)}) {
            const QPoint next = cell + step;
            // A cell is marked when it is queued, not when it is taken out, so it enters the queue
            // at most once and the search ends.
            if (isOpen(next) && steps[next.x()][next.y()] < 0) {
                steps[next.x()][next.y()] = here + 1;
                queue.enqueue(next);
            }
        }
    }
    return -1;
}

int MazeLayout::shortestWay() const
{
    return stepsBetween(guard, player);
}

bool MazeLayout::operator==(const MazeLayout &other) const
{
    if (player != other.player || guard != other.guard)
        return false;
    for (int x = 0; x < Board::size; ++x) {
        for (int y = 0; y < Board::size; ++y) {
            if (cells[x][y] != other.cells[x][y])
                return false;
        }
    }
    return true;
}

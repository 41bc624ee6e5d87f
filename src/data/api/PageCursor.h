#pragma once

#include <QtGlobal>

namespace pivra {

// Walks a paged listing and decides when it has ended, whatever the service answers: an empty
// or short page, the count reached (never more than the first page announced), or a bound on the
// rows. A service that answers full pages forever cannot hang a caller or fill its memory.
class PageCursor
{
public:
    static constexpr qint64 defaultMaxRows = 200000;

    // With a page size, a page with fewer rows is the last; 0 goes by the count alone (for a
    // service that may answer fewer rows than asked for).
    explicit PageCursor(qint64 pageSize = 0, qint64 maxRows = defaultMaxRows)
        : m_pageSize(pageSize)
        , m_maxRows(maxRows)
    {}

    // The offset to ask for next: the rows taken so far.
    qint64 offset() const { return m_offset; }

    // Takes one page (its number of rows and the service's count); true when another page is
    // to be asked for.
    bool advance(qint64 rowsOnPage, qint64 count)
    {
        if (m_announced < 0)
            m_announced = count;
        if (rowsOnPage <= 0)
            return false;
        m_offset += rowsOnPage;
        return rowsOnPage >= m_pageSize && m_offset < count && m_offset < m_announced &&
               m_offset < m_maxRows;
    }

private:
    qint64 m_pageSize;
    qint64 m_maxRows;
    qint64 m_offset = 0;
    qint64 m_announced = -1;
};

} // namespace pivra

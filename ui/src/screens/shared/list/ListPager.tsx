// The pager under a long list: the page and its size, kept by the screen while it is mounted.
// Changing the page size returns to page 1.
import { Pagination } from '@carbon/react';
import { useState } from 'react';
import { PAGE_SIZES } from './paging';

export interface Paging {
  page: number;
  pageSize: number;
  /** Goes to a page (a filter or sort change goes back to page 1). */
  setPage: (page: number) => void;
  setPageSize: (size: number) => void;
}

export function usePaging(): Paging {
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState<number>(PAGE_SIZES[0]);
  return { page, pageSize, setPage, setPageSize };
}

export interface ListPagerProps {
  paging: Paging;
  /** The page shown, clamped to the last page. */
  shownPage: number;
  totalItems: number;
}

export function ListPager({ paging, shownPage, totalItems }: ListPagerProps) {
  return (
    <Pagination
      page={shownPage}
      pageSize={paging.pageSize}
      pageSizes={[...PAGE_SIZES]}
      totalItems={totalItems}
      onChange={({ page, pageSize }: { page: number; pageSize: number }) => {
        if (pageSize !== paging.pageSize) {
          paging.setPageSize(pageSize);
          paging.setPage(1);
        } else {
          paging.setPage(page);
        }
      }}
    />
  );
}

// What a table of a list read again draws while its rows are stale (see useActiveList): the table
// says it is busy, and its rows take no press, from the pointer (their body lets it through to the
// table, so a press held until the answer moved the rows is not a click on either row) nor from a
// key (the click a key makes on a row's link or button is dropped before the row sees it). The
// rows stay drawn as they were: nothing blinks on a visit.
import type { SyntheticEvent } from 'react';

export interface StaleRowsProps {
  /** For the table. */
  table: { 'aria-busy'?: true };
  /** For the table's body. */
  body: { className?: string; onClickCapture?: (e: SyntheticEvent) => void };
}

const refuse = (e: SyntheticEvent) => {
  e.preventDefault();
  e.stopPropagation();
};

const FRESH: StaleRowsProps = { table: {}, body: {} };
const STALE: StaleRowsProps = {
  table: { 'aria-busy': true },
  body: { className: 'tovrin-stale-rows', onClickCapture: refuse },
};

export const staleRows = (stale: boolean): StaleRowsProps => (stale ? STALE : FRESH);

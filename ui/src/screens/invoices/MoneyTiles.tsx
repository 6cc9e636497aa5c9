import { Tile } from '@carbon/react';
import { formatRupeePaise } from '../../invoice/helpers';

export interface MoneyTile {
  title: string;
  paise: number;
  note?: string;
  /** Highlighted, for amounts that need attention. */
  alert?: boolean;
}

/** A row of amount tiles, as the summary of a year and the head of an invoice show them. */
export function MoneyTiles({ tiles, label }: { tiles: readonly MoneyTile[]; label: string }) {
  return (
    <div className="tovrin-tiles" role="group" aria-label={label}>
      {tiles.map((t) => (
        <Tile key={t.title} className={t.alert ? 'tovrin-tile tovrin-tile--alert' : 'tovrin-tile'}>
          <div className="tovrin-tile__title">{t.title}</div>
          <div className="tovrin-tile__amount">{formatRupeePaise(t.paise)}</div>
          {t.note && <div className="tovrin-tile__note">{t.note}</div>}
        </Tile>
      ))}
    </div>
  );
}

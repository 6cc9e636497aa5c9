// The Numbering tab: the fields that start a new series and the history of series.
import { Button, InlineLoading, Table, TableBody, TableCell, TableContainer, TableHead, TableHeader, TableRow, Tag, TextInput } from '@carbon/react';
import { useEffect, useRef, useState } from 'react';
import { api } from '../../app/api';
import { errorMessage } from '../../app/bridge';
import { confirm } from '../../app/plugins';
import type { Series } from '../../app/records';
import { useToast } from '../../app/ToastProvider';
import { NumberField, NumberFieldScopeContext, useNumberFieldScope } from '../shared/fields/NumberField';
import { SERIAL_DIGITS_RANGE } from '../shared/fields/numberRange';
import { useOnePress } from '../shared/press/useOnePress';
import { defaultSeriesPrefix, firstSeriesNumber, serialDigits } from './businessRules';
import './SeriesPanel.scss';

export interface SeriesPanelProps {
  /** Whether the Numbering tab is the selected one: each selection loads the series again. */
  active: boolean;
}

export const createdDate = (createdAt: string): string => {
  const d = new Date(createdAt);
  return Number.isNaN(d.getTime()) ? createdAt : d.toLocaleDateString('en-GB');
};

export function SeriesPanel({ active }: SeriesPanelProps) {
  const toast = useToast();
  const [series, setSeries] = useState<Series[]>([]);
  const [loaded, setLoaded] = useState(false);
  const [prefix, setPrefix] = useState(() => defaultSeriesPrefix());
  const [digits, setDigits] = useState(3);
  const [starting, setStarting] = useState(false);
  // Held from the press, through the question, until the new series is listed.
  const press = useOnePress();
  const fieldsTaken = useRef(false);
  const numbers = useNumberFieldScope();

  const load = async () => {
    try {
      const [current, list] = await Promise.all([api.getActiveSeries(), api.listSeries()]);
      if (current && !fieldsTaken.current) {
        setPrefix(current.prefix);
        setDigits(current.padding);
      }
      if (current) fieldsTaken.current = true;
      setSeries(list);
    } catch (e) {
      toast.error('Could not load series', errorMessage(e));
    } finally {
      setLoaded(true);
    }
  };

  useEffect(() => {
    if (active) void load();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [active]);

  const first = firstSeriesNumber(prefix, digits);
  /** Answers whether a new series was started. */
  const start = async (): Promise<boolean> => {
    const ok = await confirm(
      `Start a new series from ${first}? The current series will be retired and the counter resets to 1.`,
      { title: 'Start new series', kind: 'warning' },
    );
    if (!ok) return false;
    setStarting(true);
    let started = false;
    try {
      const next = await api.startNewSeries(prefix, digits);
      started = true;
      toast.success('New series started', `Next invoice: ${next.nextInvoiceNumber}`);
      await load();
    } catch (e) {
      toast.error('Could not start a new series', errorMessage(e));
    } finally {
      setStarting(false);
    }
    return started;
  };

  if (!loaded) return <InlineLoading description="Loading series" />;
  return (
    <div className="tovrin-stack">
      <p className="tovrin-muted">
        The active series drives the automatic invoice numbers. Start a new series to reset the counter.
      </p>
      <div className="tovrin-series-row">
        <TextInput
          id="series-prefix"
          labelText="New series prefix"
          helperText={`Next: ${first}`}
          value={prefix}
          onChange={(e) => setPrefix(e.target.value)}
        />
        <NumberFieldScopeContext.Provider value={numbers.scope}>
          <NumberField
            id="series-digits"
            label="Serial digits"
            range={SERIAL_DIGITS_RANGE}
            step={1}
            parse={serialDigits}
            value={digits}
            onChange={(n) => setDigits(n)}
          />
        </NumberFieldScopeContext.Provider>
        <div className="tovrin-series-row__action">
          <Button
            kind="primary"
            disabled={press.busy || prefix.trim() === '' || numbers.problem !== null}
            onClick={(e: React.MouseEvent) => press.run(start, { event: e, payload: [prefix, digits] })}
          >
            {starting ? 'Starting…' : 'Start new series'}
          </Button>
        </div>
      </div>
      <div>
        <h3 className="tovrin-section-title">Series history</h3>
        <TableContainer>
          <Table aria-label="Invoice series" size="md">
            <TableHead>
              <TableRow>
                <TableHeader>Prefix</TableHeader>
                <TableHeader>Next number</TableHeader>
                <TableHeader>Digits</TableHeader>
                <TableHeader>Status</TableHeader>
                <TableHeader>Created</TableHeader>
              </TableRow>
            </TableHead>
            <TableBody>
              {series.map((s) => (
                <TableRow key={s.id}>
                  <TableCell>{s.prefix}</TableCell>
                  <TableCell>{s.nextInvoiceNumber}</TableCell>
                  <TableCell>{s.padding}</TableCell>
                  <TableCell>
                    <Tag type={s.isActive ? 'green' : 'gray'} size="sm">
                      {s.isActive ? 'Active' : 'Retired'}
                    </Tag>
                  </TableCell>
                  <TableCell>{createdDate(s.createdAt)}</TableCell>
                </TableRow>
              ))}
            </TableBody>
          </Table>
        </TableContainer>
      </div>
    </div>
  );
}

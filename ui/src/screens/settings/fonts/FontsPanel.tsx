// The font manager: how the three substitutable faces are drawn, imports and removals.
import {
  Button,
  InlineLoading,
  InlineNotification,
  Table,
  TableBody,
  TableCell,
  TableContainer,
  TableHead,
  TableHeader,
  TableRow,
  Tag,
} from '@carbon/react';
import { TrashCan } from '@carbon/icons-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { api } from '../../../app/api';
import { errorMessage } from '../../../app/bridge';
import { confirm } from '../../../app/plugins';
import type { UserFont } from '../../../app/records';
import { FACE_SUBSTITUTES } from '../../../pdf/model/userFonts';
import { SUBSTITUTABLE_FACES, type SubstitutableFace } from '../../../pdf/model/renderPrefs';
import { useOnePress } from '../../shared/press/useOnePress';
import { FontImportCard, pendingImport, type PendingImport } from './FontImportCard';
import { MAX_FONT_FILE_BYTES, checkFontFile, fontDisplayName, templatesUsingFace, weightLabel } from './fontText';
import { notifyUserFontsChanged } from './userFontsChanges';
import './FontsPanel.scss';

export function FontsPanel() {
  const [fonts, setFonts] = useState<UserFont[]>([]);
  const [loading, setLoading] = useState(true);
  const [busyFace, setBusyFace] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [info, setInfo] = useState<string | null>(null);
  const [pending, setPending] = useState<PendingImport | null>(null);
  const live = useRef(true);
  useEffect(
    () => () => {
      live.current = false;
    },
    [],
  );

  const load = useCallback(async () => {
    try {
      const list = await api.listUserFonts(false);
      if (live.current) setFonts(list);
    } catch (e) {
      if (live.current) setError(errorMessage(e));
    } finally {
      if (live.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  // A removal is one question and one call per press.
  const removing = useOnePress();
  const busy = busyFace !== null || removing.busy;

  const pick = async (face: string, input: HTMLInputElement) => {
    const file = input.files?.[0] ?? null;
    input.value = '';
    if (!file) return;
    setError(null);
    setInfo(null);
    setPending(null);
    if (file.size > MAX_FONT_FILE_BYTES) {
      setError('The font file is larger than the 16 MB limit.');
      return;
    }
    setBusyFace(face);
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const refused = checkFontFile(bytes);
      if (refused) {
        setError(refused);
        return;
      }
      const inspection = await api.inspectFont(bytes);
      setPending(pendingImport(face, file.name, bytes, inspection));
    } catch (e) {
      setError(errorMessage(e));
    } finally {
      setBusyFace(null);
    }
  };

  const importPending = async () => {
    if (!pending || !pending.acknowledged) return;
    setBusyFace(pending.face);
    setError(null);
    try {
      await api.importFont(pending.bytes, {
        face: pending.face,
        fileName: pending.fileName,
        weight: pending.weight,
        italic: pending.italic,
        licenceAcknowledged: pending.acknowledged,
      });
      setPending(null);
      await load();
      notifyUserFontsChanged();
    } catch (e) {
      setError(errorMessage(e));
    } finally {
      setBusyFace(null);
    }
  };

  const remove = async (font: UserFont) => {
    const substitute = FACE_SUBSTITUTES[font.face as SubstitutableFace] ?? font.face;
    const ok = await confirm(
      `Remove ${font.fileName} from ${font.face}? Templates go back to ${substitute} for that weight.`,
      { title: 'Remove font', kind: 'warning' },
    );
    if (!ok) return;
    setBusyFace(font.face);
    setError(null);
    try {
      const result = await api.removeUserFont(font.id);
      setInfo(
        result.hidden
          ? `${font.fileName} is used by an issued invoice, so it was kept for that invoice and will not be used for new ones.`
          : `${font.fileName} was removed.`,
      );
      await load();
      notifyUserFontsChanged();
    } catch (e) {
      setError(errorMessage(e));
    } finally {
      setBusyFace(null);
    }
  };

  return (
    <div className="tovrin-stack">
      <p className="tovrin-muted">
        Now, Gotham and Open Sauce One are commercial fonts, so Tovrin draws them with free look-alikes. If you hold a
        licence for the real fonts, import the files here (TTF, OTF or WOFF; one file per weight). They are stored on
        this computer only. Invoices you issue keep the fonts they used.
      </p>
      {error && <InlineNotification kind="error" lowContrast hideCloseButton title="Font not imported" subtitle={error} />}
      {info && <InlineNotification kind="info" lowContrast title={info} onClose={() => setInfo(null)} />}
      {loading ? (
        <InlineLoading description="Loading fonts…" />
      ) : (
        <TableContainer>
          <Table aria-label="Font overrides" size="md">
            <TableHead>
              <TableRow>
                <TableHeader>Face</TableHeader>
                <TableHeader>Drawn with</TableHeader>
                <TableHeader>Used by</TableHeader>
                <TableHeader>
                  <span className="cds--visually-hidden">Actions</span>
                </TableHeader>
              </TableRow>
            </TableHead>
            <TableBody>
              {SUBSTITUTABLE_FACES.map((face) => {
                const own = fonts.filter((f) => f.face === face);
                return (
                  <TableRow key={face}>
                    <TableCell>{face}</TableCell>
                    <TableCell>
                      {own.length === 0 ? (
                        <span className="tovrin-muted">{FACE_SUBSTITUTES[face]} (bundled substitute)</span>
                      ) : (
                        own.map((f) => (
                          <div key={f.id} className="tovrin-font-line">
                            <span>{fontDisplayName(f)}</span>{' '}
                            <span className="tovrin-muted">
                              ({weightLabel(f.weight, f.style === 'italic')}, {f.fileName})
                            </span>
                            {!f.hasRupee && (
                              <Tag type="gray" size="sm">
                                no ₹
                              </Tag>
                            )}
                            <Button
                              kind="ghost"
                              size="sm"
                              hasIconOnly
                              renderIcon={TrashCan}
                              iconDescription={`Remove ${f.fileName}`}
                              tooltipPosition="left"
                              disabled={busy}
                              onClick={(e: React.MouseEvent) => removing.run(() => remove(f), { event: e })}
                            />
                          </div>
                        ))
                      )}
                    </TableCell>
                    <TableCell>{templatesUsingFace(face)}</TableCell>
                    <TableCell>
                      <FontFileButton
                        face={face}
                        label={own.length === 0 ? 'Import font…' : 'Add or replace…'}
                        disabled={busy}
                        onPick={(input) => void pick(face, input)}
                      />
                    </TableCell>
                  </TableRow>
                );
              })}
            </TableBody>
          </Table>
        </TableContainer>
      )}
      {busy && !pending && <InlineLoading description="Reading the font…" />}
      {pending && (
        <FontImportCard
          pending={pending}
          onChange={setPending}
          onImport={() => void importPending()}
          onCancel={() => setPending(null)}
          busy={busy}
        />
      )}
    </div>
  );
}

/** A button that opens the browser's file picker for font files. */
function FontFileButton({ face, label, disabled, onPick }: { face: string; label: string; disabled: boolean; onPick: (input: HTMLInputElement) => void }) {
  const input = useRef<HTMLInputElement>(null);
  const id = `font-file-${face.replace(/\s+/g, '-').toLowerCase()}`;
  return (
    <>
      <input
        ref={input}
        id={id}
        type="file"
        accept=".ttf,.otf,.woff"
        hidden
        aria-label={`${label} ${face}`}
        onChange={(e) => onPick(e.currentTarget)}
      />
      <Button kind="tertiary" size="sm" disabled={disabled} onClick={() => input.current?.click()}>
        {label}
      </Button>
    </>
  );
}

import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

// The style modules (under @carbon/styles/scss/components/) each toolkit component needs, with
// those of the pieces it draws itself (an icon button's tooltip, a pager's select).
const MODULES: Record<string, readonly string[]> = {
  ActionableNotification: ['notification', 'button'],
  Button: ['button'],
  Checkbox: ['checkbox'],
  DataTable: ['data-table', 'data-table/sort'],
  ComboBox: ['combo-box', 'list-box'],
  ComposedModal: ['modal'],
  ContentSwitcher: ['content-switcher'],
  FormLabel: ['form'],
  Header: ['ui-shell/header'],
  HeaderGlobalAction: ['ui-shell/header', 'tooltip', 'popover'],
  HeaderGlobalBar: ['ui-shell/header'],
  HeaderMenuItem: ['ui-shell/header'],
  HeaderName: ['ui-shell/header'],
  HeaderNavigation: ['ui-shell/header'],
  IconButton: ['button', 'tooltip', 'popover'],
  InlineLoading: ['inline-loading'],
  InlineNotification: ['notification'],
  Link: ['link'],
  Loading: ['loading'],
  Menu: ['menu'],
  MenuItem: ['menu'],
  MenuItemDivider: ['menu'],
  Modal: ['modal'],
  ModalBody: ['modal'],
  ModalFooter: ['modal', 'button'],
  ModalHeader: ['modal'],
  NumberInput: ['number-input'],
  OverflowMenu: ['overflow-menu', 'menu'],
  OverflowMenuItem: ['overflow-menu'],
  Pagination: ['pagination', 'select'],
  PasswordInput: ['text-input'],
  ProgressBar: ['progress-bar'],
  ProgressIndicator: ['progress-indicator'],
  ProgressStep: ['progress-indicator'],
  RadioButton: ['radio-button'],
  RadioButtonGroup: ['radio-button'],
  Search: ['search'],
  Select: ['select'],
  SelectItem: ['select'],
  SelectItemGroup: ['select'],
  SkipToContent: ['ui-shell/header'],
  Stack: ['stack'],
  Switch: ['content-switcher'],
  Tab: ['tabs'],
  TabList: ['tabs'],
  TabPanel: ['tabs'],
  TabPanels: ['tabs'],
  Table: ['data-table'],
  TableBody: ['data-table'],
  TableCell: ['data-table'],
  TableContainer: ['data-table'],
  TableHead: ['data-table'],
  TableHeader: ['data-table', 'data-table/sort'],
  TableRow: ['data-table'],
  TableToolbar: ['data-table/action'],
  TableToolbarContent: ['data-table/action'],
  TableToolbarSearch: ['data-table/action', 'search'],
  Tabs: ['tabs'],
  Tag: ['tag'],
  TextArea: ['text-area'],
  TextInput: ['text-input'],
  Theme: [], // the g10 and g100 zones
  Tile: ['tile'],
  Toggle: ['toggle'],
  Toggletip: ['toggletip', 'popover'],
  ToggletipButton: ['toggletip'],
  ToggletipContent: ['toggletip'],
  ToastNotification: ['notification', 'button'],
  Tooltip: ['tooltip', 'popover'],
};

const src = fileURLToPath(new URL('..', import.meta.url));

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

/** The values the page's code imports from '@carbon/react' (types left out). */
function importedComponents(): Set<string> {
  const names = new Set<string>();
  for (const file of sourceFiles(src)) {
    for (const [, list] of readFileSync(file, 'utf8').matchAll(/import\s+(?!type\b)\{([^}]*)\}\s+from\s+'@carbon\/react'/g)) {
      for (const part of list.split(',')) {
        const name = part.trim().split(/\s+as\s+/)[0];
        if (name && !name.startsWith('type ') && !name.endsWith('Props')) names.add(name);
      }
    }
  }
  return names;
}

const toolkit = readFileSync(join(src, 'app/_toolkit.scss'), 'utf8');
const usedModules = new Set([...toolkit.matchAll(/@use '@carbon\/styles\/scss\/components\/([^']+)'/g)].map((m) => m[1]));

describe('the toolkit stylesheet', () => {
  const components = importedComponents();

  it('finds the components the page imports', () => {
    expect(components.has('Button')).toBe(true);
    expect(components.has('Header')).toBe(true);
  });

  it.each([...components].sort())('has the style modules %s needs', (name) => {
    expect(MODULES[name], `${name}: name its style modules in MODULES and @use them in _toolkit.scss`).toBeDefined();
    for (const module of MODULES[name]) expect(usedModules, `${name} needs ${module}`).toContain(module);
  });

  it('loads no component module that nothing imported needs', () => {
    const needed = new Set([...components].flatMap((name) => MODULES[name] ?? []));
    expect([...usedModules].filter((m) => !needed.has(m))).toEqual([]);
  });
});

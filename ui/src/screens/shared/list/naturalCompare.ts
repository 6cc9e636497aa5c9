// The order in which the lists sort names and numbers: digit runs compare as numbers; letter case
// and accents are ignored.

const collator = new Intl.Collator('en', { numeric: true, sensitivity: 'base' });

export const naturalCompare = (a: string, b: string): number => collator.compare(a, b);

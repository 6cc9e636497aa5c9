// A command's answer laid over a form the user kept editing while the command ran.

const isPlainObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v) && Object.getPrototypeOf(v) === Object.prototype;

function same(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  return JSON.stringify(a) === JSON.stringify(b);
}

/**
 * The form to show once a command answers: `sent` is the form as the command took it, `current`
 * the form as it is now, `answer` the form the answer gives. A field the user changed since the
 * send keeps its new value; every other field takes the answer's. Objects are merged field by
 * field, so one typed entry of a map does not hold back the rest of it.
 */
export function keepEdits<T>(sent: T, current: T, answer: T): T {
  if (same(current, sent)) return answer;
  if (!isPlainObject(sent) || !isPlainObject(current) || !isPlainObject(answer)) return current;
  const out: Record<string, unknown> = { ...answer };
  for (const key of new Set([...Object.keys(current), ...Object.keys(answer)])) {
    if (!(key in current)) continue;
    out[key] = key in sent ? keepEdits(sent[key], current[key], answer[key]) : current[key];
  }
  return out as T;
}

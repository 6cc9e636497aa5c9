// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useLatestAnswer } from './useLatestAnswer';

function deferred<T>() {
  let resolve: (v: T) => void = () => {};
  let reject: (e: unknown) => void = () => {};
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('useLatestAnswer', () => {
  it('keeps the newest preview when an older answer arrives last', async () => {
    const older = deferred<string>();
    const newer = deferred<string>();
    const answers: Record<string, Promise<string>> = { a: older.promise, b: newer.promise };
    const { result, rerender } = renderHook(({ key }) => useLatestAnswer(key, () => answers[key]), { initialProps: { key: 'a' } });
    rerender({ key: 'b' });
    await act(async () => {
      newer.resolve('data:b');
      await newer.promise;
    });
    await act(async () => {
      older.resolve('data:a');
      await older.promise;
    });
    expect(result.current).toEqual({ value: 'data:b', loading: false });
  });

  it('shows nothing after a failed read, and nothing to load without a key', async () => {
    const failing = deferred<string>();
    const { result, rerender } = renderHook(({ load }) => useLatestAnswer('k', load), {
      initialProps: { load: (() => failing.promise) as (() => Promise<string>) | null },
    });
    expect(result.current.loading).toBe(true);
    await act(async () => {
      failing.reject('gone');
      await failing.promise.catch(() => {});
    });
    expect(result.current).toEqual({ value: null, loading: false });
    const empty = renderHook(() => useLatestAnswer('', null));
    expect(empty.result.current).toEqual({ value: null, loading: false });
    rerender({ load: null });
  });
});

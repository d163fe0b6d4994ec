// SPDX-License-Identifier: GPL-3.0-or-later
// The page on dense screens, under a finger, and on a phone.
import { area, clickAt, clickItem, expect, grabArea, inkBox, keep, openGame, pagePoint, placeFly, rectOf, score, shown, test } from './rig.mjs';

// A level, Start, a press on the fly and one on the bare area, each where
// the screen shows them, by the mouse or a finger.
async function playWith(page, press) {
    const centre = async (name) => {
        const r = await rectOf(page, name);
        return [r.x + r.width / 2, r.y + r.height / 2];
    };
    await press(await centre('EasyOption'));
    await expect(page.locator('#StartButton')).toBeVisible();
    await press(await centre('StartButton'));
    await expect(page.locator('#FlyImage')).toBeVisible();
    await placeFly(page, [250, 300]);
    await press([265, 316]);
    expect(await score(page)).toBe(100);
    await expect(page.locator('#SplatImage')).toBeVisible();
    await press([10, 430]);
    expect(await score(page)).toBe(90);
}

for (const ratio of [1, 2, 3]) {
    test.describe(`at ${ratio} device pixels a pixel`, () => {
        test.use({ deviceScaleFactor: ratio });
        test('presses land', async ({ page }) => {
            await openGame(page, { paused: true });
            await playWith(page, (point) => clickAt(page, point));
        });
    });
}

test.describe('under a finger', () => {
    test.use({ hasTouch: true });

    test('a tap on the fly hits it', async ({ page }) => {
        await openGame(page, { paused: true });
        await playWith(page, async (point) => {
            const p = await pagePoint(page, point);
            await page.touchscreen.tap(p.x, p.y);
        });
    });

    test('rapid taps neither zoom, scroll, select nor open a menu', async ({ page }) => {
        await openGame(page, { paused: true });
        const styles = await page.evaluate(() => {
            const style = getComputedStyle(document.getElementById('ThokForm'));
            return [style.touchAction, style.userSelect];
        });
        expect(styles).toEqual(['none', 'none']);
        for (let i = 0; i < 6; ++i) {
            const p = await pagePoint(page, [10, 430]);
            await page.touchscreen.tap(p.x, p.y);
        }
        expect(await score(page)).toBe(-10);
        const after = await page.evaluate(() => {
            const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
            document.getElementById('Label4').dispatchEvent(menu);
            const picture = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
            document.getElementById('FlyImage').dispatchEvent(picture);
            return {
                zoom: visualViewport.scale,
                scroll: [scrollX, scrollY],
                selected: getSelection().toString(),
                menus: [menu.defaultPrevented, picture.defaultPrevented],
                drags: document.getElementById('FlyImage').draggable,
            };
        });
        expect(after).toEqual({ zoom: 1, scroll: [0, 0], selected: '', menus: [true, true], drags: false });
    });
});

test.describe('on a phone, 390 x 844 in portrait', () => {
    test.use({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });

    test('scaled down whole, nothing cut, and taps land', async ({ page }) => {
        await openGame(page, { paused: true });
        const box = await page.locator('#ThokForm').boundingBox();
        const { scale } = await area(page);
        expect(scale).toBeCloseTo(390 / 521, 3);
        expect(box.x).toBeGreaterThanOrEqual(0);
        expect(box.y).toBeGreaterThanOrEqual(0);
        expect(box.x + box.width).toBeLessThanOrEqual(390.01);
        expect(box.y + box.height).toBeLessThanOrEqual(844);
        expect(box.height / box.width).toBeCloseTo(439 / 521, 3);
        const overflow = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight]);
        expect(overflow[0]).toBeLessThanOrEqual(390);
        expect(overflow[1]).toBeLessThanOrEqual(844);
        // Every caption still draws inside its item, the score's included.
        const shot = await grabArea(page);
        keep('phone.png', await page.screenshot());
        const ratio = shot.width / 521;
        for (const name of ['TitleLabel', 'Label4', 'Label3', 'Label2', 'DisplayLabel']) {
            const r = await rectOf(page, name);
            expect(inkBox(shot, [r.x, r.y, r.width, r.height], ratio, 'text'), name).not.toBeNull();
        }
        await playWith(page, async (point) => {
            const p = await pagePoint(page, point);
            await page.touchscreen.tap(p.x, p.y);
        });
    });
});

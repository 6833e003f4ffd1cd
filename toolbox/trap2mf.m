function y = trap2mf(x, params)
%TRAP2MF  Two trapezoids side by side, 0 between them.
%   Y = TRAP2MF(X, [A1 B1 C1 D1 A2 B2 C2 D2]): the first trapezoid rises
%   from A1 to B1 and falls from C1 to D1, the second rises from A2 to B2
%   and falls from C2 to D2. Element by element, the first condition that
%   holds decides:
%     X <= A1, X >= D2, or D1 <= X <= A2   0
%     A1 < X < B1                           (X - A1) / (B1 - A1 + 1e-16)
%     C1 < X < D1                           (D1 - X) / (D1 - C1 + 1e-16)
%     A2 < X < B2                           (X - A2) / (B2 - A2 + 1e-16)
%     C2 < X < D2                           (D2 - X) / (D2 - C2 + 1e-16)
%     otherwise                             1
%   A NaN element of X (a missing value) gives NaN.
%   The 1e-16 keeps an edge of zero length from dividing by zero.
%
%   See also subsystem, nomf, bellmf, constmf, sig2mf.
if nargin ~= 2 || numel(params) ~= 8
  error('trap2mf: PARAMS must hold 8 values [a1 b1 c1 d1 a2 b2 c2 d2]');
end
guard = 1e-16;
a1 = params(1); b1 = params(2); c1 = params(3); d1 = params(4);
a2 = params(5); b2 = params(6); c2 = params(7); d2 = params(8);
y = ones(size(x));
pending = true(size(x));  % elements that no condition has decided yet
cases = {x <= a1,           zeros(size(x))
         x >= d2,           zeros(size(x))
         d1 <= x & x <= a2, zeros(size(x))
         a1 < x & x < b1,   (x - a1) / (b1 - a1 + guard)
         c1 < x & x < d1,   (d1 - x) / (d1 - c1 + guard)
         a2 < x & x < b2,   (x - a2) / (b2 - a2 + guard)
         c2 < x & x < d2,   (d2 - x) / (d2 - c2 + guard)};
for k = 1:size(cases, 1)
  take = pending & cases{k, 1};
  value = cases{k, 2};
  y(take) = value(take);
  pending = pending & ~take;
end
y(isnan(x)) = NaN;  % a missing value, not the flat top
end
